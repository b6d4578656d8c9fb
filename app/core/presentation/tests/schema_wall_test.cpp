/*
 * Runs the schema wall from a marked database fault through to the login screen, with the router
 * rendered in a real QML view. The fixture overrides the frame scheduler, page registration and
 * navigator, then each test mounts the view with the fault already set. One test checks the texts
 * and that navigation cannot leave the wall. The other clicks the reset and follows it until the
 * database file is gone and the location holds after the frame ends.
 */
#include "app/core/presentation/shell_pages.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/router/router_providers.h"
#include "app/core/router/tests/fake_frame_scheduler.h"
#include "app/core/teardown/tests/teardown_fixture.h"
#include "tests/support/qml_view.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The wall over the real router, teardown and database of a device whose database belongs to
// another schema; the dialogs confirm.
class SchemaWallTest : public test::TeardownTest
{
protected:
    void SetUp() override
    {
        TeardownTest::SetUp();
        const QString login = pageFiles.filePath(QStringLiteral("LoginScreen.qml"));
        QFile file(login);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A bare item is enough here: the tests look for its objectName to tell that the login
        // page was created.
        file.write("import QtQuick\nItem { objectName: \"LoginScreen\" }\n");
        file.close();
        // The login path is captured by value because the registration function can run after
        // SetUp has returned. The navigator resolves to the router itself, so both act on the same
        // location.
        buildRoot({
            frameSchedulerProvider.overrideWithValue(std::shared_ptr<IFrameScheduler>(frames)),
            pageRegistrationProvider.overrideWithValue(std::function<void(Router&)>([login](Router& router) {
                registerShellPages(router);
                router.registerPage(QStringLiteral("LoginScreen"), QUrl::fromLocalFile(login));
            })),
            navigatorProvider.overrideWith(
                [](Ref& ref) -> std::shared_ptr<INavigator> { return ref.watch(routerProvider); }),
        });
    }

    void TearDown() override
    {
        // The view goes first, since its scope was given the address of the root container that
        // the base fixture provides.
        qml.reset();
        TeardownTest::TearDown();
    }

    void mountAtTheWall()
    {
        test::waitFor(database()->ensureOpen());
        // The database opens normally and the mismatch is marked by hand, so no file with a
        // foreign schema is needed. This happens before the view gets its container, so the first
        // location checked is already the wall.
        database()->health().markFault(LocalDbFault::schemaMismatch);
        qml = std::make_unique<test::QmlView>(QSize(800, 700));
        ASSERT_TRUE(qml->load(QByteArray("import QtQuick\nimport Sorvantik.Providers\nimport Sorvantik.Router\n"
                                         "ProviderScope { RouterView { anchors.fill: parent } }\n")));
        qobject_cast<ProviderScope*>(qml->root())->setContainer(&root());
        ASSERT_EQ(router()->location(), QStringLiteral("/schema-wall"));
        // Made between frames, then shown.
        ASSERT_TRUE(test::waitUntil([&] {
            QQuickItem* reset = item(QStringLiteral("schemaWallReset"));
            return reset != nullptr && reset->isVisible();
        }));
    }

    std::shared_ptr<Router> router() { return root().read(routerProvider); }
    QQuickItem* item(const QString& name) const { return test::findItem(qml->root(), name); }

    // Shared with the provider override in SetUp, so ending a frame in a test acts on the
    // scheduler the providers hand out.
    std::shared_ptr<test::FakeFrameScheduler> frames = std::make_shared<test::FakeFrameScheduler>();
    // Removes its directory when destroyed, so the login page's file lasts as long as the fixture.
    QTemporaryDir pageFiles;
    std::unique_ptr<test::QmlView> qml;
};

TEST_F(SchemaWallTest, TheWallShowsItsTextsAndNothingElseIsReachable)
{
    mountAtTheWall();
    EXPECT_EQ(item(QStringLiteral("schemaWallHeading"))->property("text"),
              QStringLiteral("Lokale Daten passen nicht zu dieser App-Version"));
    EXPECT_EQ(item(QStringLiteral("schemaWallMessage"))->property("text"),
              QStringLiteral("Die Datenbank auf diesem Gerät stammt von einem anderen Stand der App und kann nicht "
                             "weiterverwendet werden. Setze die lokalen Daten zurück – nach dem nächsten Login lädt "
                             "die App deine Inhalte neu vom Server. Änderungen, die dieses Gerät noch nicht "
                             "synchronisiert hatte, gehen dabei verloren."));
    QQuickItem* reset = item(QStringLiteral("schemaWallReset"));
    EXPECT_EQ(reset->property("text"), QStringLiteral("Lokale Daten zurücksetzen"));
    EXPECT_TRUE(reset->isEnabled());
    // The view is 800 wide, so a limit of 480 shows that the button's parent does not stretch
    // across the window.
    EXPECT_LE(reset->parentItem()->width(), 480);

    router()->go(QStringLiteral("/login"));
    router()->go(QStringLiteral("/dashboard"));
    EXPECT_EQ(router()->location(), QStringLiteral("/schema-wall"));
}

TEST_F(SchemaWallTest, TheResetEndsOnTheLoginScreenNotBackOnTheWall)
{
    mountAtTheWall();
    test::click(item(QStringLiteral("schemaWallReset")));
    // The click only starts the reset; waiting for the location to change keeps the checks below
    // from running too early.
    ASSERT_TRUE(test::waitUntil([&] { return router()->location() != QStringLiteral("/schema-wall"); }));
    // Comparing with a list of one entry also proves that the question was asked exactly once.
    EXPECT_EQ(dialogs->asked, QStringList{"Lokale Daten zurücksetzen?|Zurücksetzen|Abbrechen|destruktiv"});
    // Awaited separately from the location, as the page item may appear later than the route
    // changes.
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("LoginScreen")) != nullptr; }));
    EXPECT_EQ(router()->location(), QStringLiteral("/login?reason=signed_out"));
    // The fault must be cleared as well as the file deleted, because a marked fault is what led to
    // the wall in the first place.
    EXPECT_FALSE(root().read(localDatabaseHealthProvider)->fault());
    EXPECT_FALSE(QFileInfo::exists(mainPath()));
    EXPECT_TRUE(toasts->errors.isEmpty());
    // Not back on the wall once the frame that left it has ended.
    frames->endFrame();
    EXPECT_EQ(router()->location(), QStringLiteral("/login?reason=signed_out"));
}

}  // namespace
}  // namespace sorvantik
