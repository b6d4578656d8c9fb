/*
 * Checks which container may build which kind of provider. A container counts as a session
 * container once isSessionContainerProvider is overridden with true; without that override it is
 * the root. Allowed reads are checked through the returned pointers, which show whether an
 * instance was handed in or newly built. Refused reads go through test::stateErrorOf, which
 * unwraps the ProviderException and returns the text of the StateError inside.
 */
#include "packages/injection/provider_kinds.h"
#include "packages/injection/tests/provider_failure.h"

#include <gtest/gtest.h>

#include <memory>

namespace sorvantik {
namespace {

struct Service
{
};

// One provider of each kind. The names given here open the expected messages below, so both must
// change together.
struct Kinds
{
    Provider<std::shared_ptr<Service>> shared = rootShared<std::shared_ptr<Service>>(
        QStringLiteral("tableAccessProvider"), [](Ref&) { return std::make_shared<Service>(); });
    Provider<std::shared_ptr<Service>> session = sessionOnly<std::shared_ptr<Service>>(
        QStringLiteral("appBootstrapServiceProvider"), [](Ref&) { return std::make_shared<Service>(); });
    Provider<std::shared_ptr<Service>> port =
        compositionPort<std::shared_ptr<Service>>(QStringLiteral("classInventoryProvider"));
};

TEST(ProviderKindsTest, TheRootContainerBuildsOnlyRootSharedAndPlainProviders)
{
    Kinds kinds;
    Container root;
    EXPECT_FALSE(root.read(isSessionContainerProvider));
    EXPECT_NE(root.read(kinds.shared), nullptr);
    EXPECT_EQ(test::stateErrorOf(root, kinds.session),
              QStringLiteral("appBootstrapServiceProvider lebt NUR im Session-Container (sessionOnly) – ein "
                             "Root-Read würde eine zweite, besitzerlose Instanz bauen."));
    EXPECT_EQ(test::stateErrorOf(root, kinds.port),
              QStringLiteral("classInventoryProvider wird von der Kompositionswurzel eingesetzt "
                             "(compositionOverrides in app_providers → Session-Container) – hier nicht baubar."));
}

TEST(ProviderKindsTest, ASessionContainerGetsRootServicesOnlyAsValues)
{
    Kinds kinds;
    Container root;
    const auto rootInstance = root.read(kinds.shared);

    // The flag alone makes this a session container. Nothing is injected yet, so the shared
    // provider and the port both refuse.
    Container bare({isSessionContainerProvider.overrideWithValue(true)});
    EXPECT_EQ(test::stateErrorOf(bare, kinds.shared),
              QStringLiteral("tableAccessProvider muss als Shared-Override in den Session-Container injiziert "
                             "werden (rootShared) – nicht dort neu gebaut."));
    EXPECT_FALSE(test::stateErrorOf(bare, kinds.port).isEmpty());

    const auto adapter = std::make_shared<Service>();
    Container session({isSessionContainerProvider.overrideWithValue(true), kinds.shared.overrideWithValue(rootInstance),
                       kinds.port.overrideWithValue(adapter)});
    // The same pointer as in the root proves that the override is handed out and the build
    // function is not run again.
    EXPECT_EQ(session.read(kinds.shared), rootInstance);
    EXPECT_EQ(session.read(kinds.port), adapter);
    EXPECT_NE(session.read(kinds.session), nullptr);
    // Each session container makes its own session-only instance.
    Container next({isSessionContainerProvider.overrideWithValue(true)});
    EXPECT_NE(next.read(kinds.session), session.read(kinds.session));
}

}  // namespace
}  // namespace sorvantik
