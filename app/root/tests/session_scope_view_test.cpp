/*
 * Loads a SessionScope nested in a ProviderScope and follows which container the inner scope
 * offers while a session opens, the router moves and the session closes. SetUp hands the root
 * container to the outer scope; the test then drives the router and the session controller and
 * reads scope->container() in between.
 */
#include "app/core/session/tests/session_fixture.h"
#include "app/root/session_scope.h"
#include "tests/support/qml_view.h"

#include <gtest/gtest.h>

void qml_register_types_Sorvantik_Providers();
void qml_register_types_Sorvantik_Root();

namespace sorvantik {
namespace {

// Taking the function's address makes this binary refer to it, so a linker that drops unreferenced
// parts of a static library keeps the QML type registration.
[[maybe_unused]] const auto linkProviderTypes = &qml_register_types_Sorvantik_Providers;
[[maybe_unused]] const auto linkRootTypes = &qml_register_types_Sorvantik_Root;

// The scope between the root's scope and the router's pages, with the real router and controller.
class SessionScopeViewTest : public test::SessionTest
{
protected:
    void SetUp() override
    {
        test::SessionTest::SetUp();
        ASSERT_TRUE(qml.load(QByteArrayLiteral("import QtQuick\nimport Sorvantik.Providers\nimport Sorvantik.Root\n"
                                               "ProviderScope { SessionScope { objectName: \"scope\" } }")));
        qobject_cast<ProviderScope*>(qml.root())->setContainer(&root());
        scope = qml.find<SessionScope>(QStringLiteral("scope"));
        ASSERT_NE(scope, nullptr);
    }

    test::QmlView qml;
    SessionScope* scope = nullptr;
};

TEST_F(SessionScopeViewTest, PagesWorkInTheSessionOnlyAwayFromTheSignInRoutes)
{
    const auto router = root().read(routerProvider);
    EXPECT_EQ(scope->container(), &root());
    const SessionContainer session = controller()->open(dekKey(), signIn());
    ASSERT_TRUE(session);
    // Still at the login: the page stays under the root.
    EXPECT_TRUE(router->location().startsWith(QStringLiteral("/login")));
    EXPECT_EQ(scope->container(), &root());
    router->go(QStringLiteral("/dashboard"));
    EXPECT_FALSE(router->location().startsWith(QStringLiteral("/login")));
    // This takes both an open session and a location off the sign-in routes: the same session was
    // already open at the check before.
    EXPECT_EQ(scope->container(), session.get());
    test::waitFor(controller()->close());
    EXPECT_EQ(scope->container(), &root());
}

}  // namespace
}  // namespace sorvantik
