/*
 * Checks how compositionOverrides wires the ports of a session container to adapters over that
 * session's repositories. Repositories supplies fakes and builds the list of overrides, with or
 * without the ports, and each test makes its containers from it. The checks cover three things:
 * which ports share one adapter, when an adapter is replaced after its repository provider is
 * invalidated, and with which message a port fails when the container lacks the binding or the
 * session. Adapters are compared by address, so the old one is kept alive while a new one is made.
 */
#include "app/core/providers/adapters/class_inventory_adapter.h"
#include "app/core/providers/composition_ports.h"
#include "app/core/providers/composition_root.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/repository_providers.h"
#include "app/core/providers/adapters/retention_purge_adapter.h"
#include "app/core/providers/tests/composition_fakes.h"
#include "app/features/grades/internal_providers.h"
#include "packages/injection/provider_kinds.h"
#include "packages/injection/tests/provider_failure.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Owns one fake of each kind. Containers built from the same Repositories share these fakes, so
// differences between their adapters cannot come from different repositories.
struct Repositories
{
    std::shared_ptr<test::ClassListRepository> classes = std::make_shared<test::ClassListRepository>();
    std::shared_ptr<test::FakeMappingRepository> mappings = std::make_shared<test::FakeMappingRepository>();
    std::shared_ptr<test::FakeHolidayRepository> holidays = std::make_shared<test::FakeHolidayRepository>();
    std::shared_ptr<test::FakeLessonRepository> lessons = std::make_shared<test::FakeLessonRepository>();
    std::shared_ptr<test::FakeSemesterShiftPreview> preview = std::make_shared<test::FakeSemesterShiftPreview>();

    // A session container as the session layer makes it: the marker, its own bindings, then the ports.
    std::vector<Override> sessionOverrides(bool withPorts = true) const
    {
        std::vector<Override> overrides{
            isSessionContainerProvider.overrideWithValue(true),
            classRepositoryProvider.overrideWithValue(classes),
            webUntisMappingRepositoryProvider.overrideWithValue(mappings),
            holidayRepositoryProvider.overrideWithValue(holidays),
            untisLessonRepositoryProvider.overrideWithValue(lessons),
            semesterShiftPreviewServiceProvider.overrideWithValue(preview),
        };
        // Without the ports the container still carries the session marker and its repositories,
        // which lets a test show that those alone do not make a port readable.
        if (withPorts) {
            for (Override& binding : compositionOverrides()) {
                overrides.push_back(std::move(binding));
            }
        }
        return overrides;
    }
};

TEST(CompositionRootTest, ASessionContainerGetsTheSevenBindingsOverSharedAdapters)
{
    const Repositories repositories;
    // Adding or removing a port binding changes this number; a new one also belongs in the failure
    // test below.
    EXPECT_EQ(compositionOverrides().size(), 7u);
    Container session(repositories.sessionOverrides());

    // The two ports have different interface types, so their pointers are compared only after a
    // cast to the adapter class both should lead to.
    auto* classInventory = dynamic_cast<ClassInventoryAdapter*>(session.read(classInventoryProvider).get());
    auto* regionProbe = dynamic_cast<ClassInventoryAdapter*>(session.read(regionDataProbeProvider).get());
    // A wrong implementation makes the cast null, and two nulls would pass the comparison below;
    // this check rules that out.
    ASSERT_NE(classInventory, nullptr);
    EXPECT_EQ(classInventory, regionProbe);

    auto* purge = dynamic_cast<RetentionPurgeAdapter*>(session.read(retentionPurgeProvider).get());
    auto* inventory = dynamic_cast<RetentionPurgeAdapter*>(session.read(retentionInventoryProvider).get());
    // The same guard against two nulls, here for the purge and inventory ports.
    ASSERT_NE(purge, nullptr);
    EXPECT_EQ(purge, inventory);

    // No adapter stands between here: the port returns the very object bound to the preview
    // service.
    EXPECT_EQ(session.read(semesterShiftPreviewProvider), repositories.preview);
    EXPECT_NE(session.read(classLinkInventoryProvider), nullptr);

    // Another session has adapters of its own.
    Container next(repositories.sessionOverrides());
    // The first session is still alive, so its adapter's address cannot have been reused for the
    // new one.
    EXPECT_NE(dynamic_cast<ClassInventoryAdapter*>(next.read(classInventoryProvider).get()), classInventory);
}

TEST(CompositionRootTest, TheHolidayAdapterIsNewWheneverItsRepositoryIsRebuilt)
{
    const Repositories repositories;
    Container session(repositories.sessionOverrides());
    const auto first = session.read(holidayYearInventoryProvider);
    // Without an invalidation, a second read returns the same adapter.
    EXPECT_EQ(session.read(holidayYearInventoryProvider), first);
    // The override supplies the same fake again afterwards, so a new adapter shows that the
    // rebuild itself is followed, not a changed repository. Holding `first` keeps its address
    // taken.
    session.invalidate(holidayRepositoryProvider);
    const auto second = session.read(holidayYearInventoryProvider);
    EXPECT_NE(second, first);

    // The class adapter follows its repository the same way.
    const auto classes = session.read(classInventoryProvider);
    session.invalidate(classRepositoryProvider);
    EXPECT_NE(session.read(classInventoryProvider), classes);
}

TEST(CompositionRootTest, PortsFailEverywhereButInABoundSessionContainer)
{
    // Each port's message is its provider's name followed by this text. The checks compare the
    // whole message, so a change of wording has to be made here too.
    const QString suffix = QStringLiteral(
        " wird von der Kompositionswurzel eingesetzt (compositionOverrides in app_providers → Session-Container) – "
        "hier nicht baubar.");
    Container root;
    EXPECT_EQ(test::stateErrorOf(root, classLinkInventoryProvider),
              QStringLiteral("classLinkInventoryProvider") + suffix);
    EXPECT_EQ(test::stateErrorOf(root, classInventoryProvider), QStringLiteral("classInventoryProvider") + suffix);
    EXPECT_EQ(test::stateErrorOf(root, regionDataProbeProvider), QStringLiteral("regionDataProbeProvider") + suffix);
    EXPECT_EQ(test::stateErrorOf(root, holidayYearInventoryProvider),
              QStringLiteral("holidayYearInventoryProvider") + suffix);
    EXPECT_EQ(test::stateErrorOf(root, semesterShiftPreviewProvider),
              QStringLiteral("semesterShiftPreviewProvider") + suffix);
    EXPECT_EQ(test::stateErrorOf(root, retentionPurgeProvider), QStringLiteral("retentionPurgeProvider") + suffix);
    EXPECT_EQ(test::stateErrorOf(root, retentionInventoryProvider),
              QStringLiteral("retentionInventoryProvider") + suffix);

    const Repositories repositories;
    // The session marker and the repositories are bound but the ports are not, so the port still
    // fails with the message of an unbound one.
    Container unbound(repositories.sessionOverrides(false));
    EXPECT_EQ(test::stateErrorOf(unbound, classInventoryProvider), QStringLiteral("classInventoryProvider") + suffix);

    // With the ports bound but no session, a port fails for want of the session's key; a service
    // that no part of the build binds says so.
    Container portsOnly([] {
        // Unlike sessionOverrides, this leaves the repositories out, so reading a port goes on to
        // the real repository providers and fails there.
        std::vector<Override> overrides{isSessionContainerProvider.overrideWithValue(true)};
        for (Override& binding : compositionOverrides()) {
            overrides.push_back(std::move(binding));
        }
        return overrides;
    }());
    // Reads the message of the ProviderException itself rather than of its cause, hence the checks
    // for a contained part below. A read that succeeds gives a text matching neither check, so the
    // test fails then as well.
    const auto failureOf = [&portsOnly](const auto& provider) -> QString {
        try {
            portsOnly.read(provider);
        } catch (const ProviderException& error) {
            return error.message();
        }
        return QStringLiteral("no failure");
    };
    EXPECT_TRUE(failureOf(holidayYearInventoryProvider).contains(QStringLiteral("dekProvider")));
    EXPECT_TRUE(failureOf(retentionQueriesProvider).contains(QStringLiteral("ist in diesem Build nicht gebunden")));
}

}  // namespace
}  // namespace sorvantik
