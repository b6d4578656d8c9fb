/*
 * Drives the WebUntis disconnect dialog through its QML buttons and checks what is left behind:
 * toasts shown, callbacks counted, credentials still in the keychain. The fixture saves
 * credentials through a real SecureStorageService over an in-memory keychain, then opens an empty
 * page whose item serves as the dialog's context. Each test starts the dialog coroutine, waits for
 * a button by object name, clicks it and waits for the coroutine. For a linked session the removal
 * goes on after the dialog's task has completed, so those tests also poll for its effect.
 */
#include "app/core/providers/neighbour_providers.h"
#include "app/core/services/secure_storage/secure_storage_service.h"
#include "app/core/webuntis/single_shot_timer.h"
#include "app/core/webuntis/untis_fetch_site.h"
#include "app/core/webuntis/webuntis_providers.h"
#include "app/features/classes/presentation/tests/class_screens_fixture.h"
#include "app/shared/widgets/untis_disconnect/untis_disconnect_dialog.h"
#include "tests/support/in_memory_secure_store.h"
#include "packages/webuntis/tests/idle_untis_sync_pause.h"

#include <gtest/gtest.h>

// Declared at global scope, where Qt generates a QML module's registration function; inside the
// namespace the same name would denote another function.
void qml_register_types_Sorvantik_UntisDisconnect();

namespace sorvantik {
namespace {

// The dialog over a session with stored WebUntis credentials in a keychain in memory; every
// toast is recorded.
class UntisDisconnectDialogTest : public test::ClassScreensTest
{
protected:
    void SetUp() override
    {
        ClassScreensTest::SetUp();
        (void)&qml_register_types_Sorvantik_UntisDisconnect;
        storage = std::make_shared<SecureStorageService>(keychain);
        // Stored before the page opens, and through the same service object that the provider
        // override hands to the code under test, so both sides see one keychain.
        test::waitFor(storage->saveWebUntisData(QStringLiteral("nessa"), QStringLiteral("Demo Schule"),
                                                QStringLiteral("mueller"), QStringLiteral("kreide"), std::nullopt));
        open("Item { objectName: \"page\"; anchors.fill: parent }",
             {sessionLifeProvider.overrideWithValue(std::make_shared<SessionLife>()),
              secureStorageProvider.overrideWithValue(storage),
              untisFetchSiteProvider.overrideWithValue(std::make_shared<UntisFetchSite>(UntisFetchOnDevice{})),
              untisSyncPauseProvider.overrideWithValue(
                  std::shared_ptr<IUntisSyncPause>(std::make_shared<test::IdleUntisSyncPause>()))});
        toasts = QObject::connect(&ToastController::instance(), &ToastController::currentAssigned, [this] {
            // The signal can also arrive with no current toast; that case adds nothing to the
            // list.
            if (const auto& toast = ToastController::instance().current()) {
                shown.append(toast->message);
            }
        });
    }
    void TearDown() override
    {
        // ToastController outlives the fixture while the lambda holds its this pointer, so the
        // connection has to go before the fixture does.
        QObject::disconnect(toasts);
        ClassScreensTest::TearDown();
    }
    QObject* page() const { return item(QStringLiteral("page")); }
    bool credentialsStored()
    {
        // Only the server entry is looked at; a missing key and a key without a value both count
        // as not stored.
        const QMap<QString, std::optional<QString>> data = test::waitFor(storage->getWebUntisData());
        return data.value(QStringLiteral("server"), std::nullopt).has_value();
    }

    std::shared_ptr<test::InMemorySecureStore> keychain = std::make_shared<test::InMemorySecureStore>();
    std::shared_ptr<SecureStorageService> storage;
    QMetaObject::Connection toasts;
    QStringList shown;
    // Counts calls of onDone, so that a second call fails a test just as a missing one does.
    int done = 0;
};

TEST_F(UntisDisconnectDialogTest, EachLinkedOptionRemovesTheCredentialsFirstWithOneToastAndOneCallback)
{
    struct Case
    {
        const char* option;
        const char* toast;
    };
    for (const Case& c : {Case{"untisDisconnectKeep", "Zugangsdaten gelöscht."},
                          Case{"untisDisconnectDelete", "Importierter Stundenplan gelöscht."}}) {
        SCOPED_TRACE(c.option);
        // Saved anew for each option, since the pass before has removed the credentials.
        test::waitFor(storage->saveWebUntisData(QStringLiteral("nessa"), QStringLiteral("Demo Schule"),
                                                QStringLiteral("mueller"), QStringLiteral("kreide"), std::nullopt));
        shown.clear();
        done = 0;
        auto showing = showUntisDisconnectDialog(page(), *session, true, [this] { ++done; });
        ASSERT_TRUE(shows(QString::fromLatin1(c.option)));
        test::click(item(QString::fromLatin1(c.option)));
        test::waitFor(std::move(showing));
        // The dialog's task ends when it closes, with the removal possibly still running; onDone
        // is its last step, after the toast. On a timeout the message lists the toasts that did
        // appear.
        ASSERT_TRUE(test::waitUntil([&] { return done > 0; })) << shown.join(u'|').toStdString();
        qml->render();
        // Compares the whole list: deleting the plan as well must show the plan's toast alone,
        // without the one for the credentials.
        EXPECT_EQ(shown, QStringList{QString::fromUtf8(c.toast)});
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(credentialsStored());
    }
}

TEST_F(UntisDisconnectDialogTest, AFailingCredentialsRemovalKeepsThePlanAndCallsNothing)
{
    // Makes the keychain fail when the server entry is removed. The delete option is chosen
    // because there a plan removal would follow.
    keychain->failingCalls.insert(QStringLiteral("remove:wu_server"));
    auto showing = showUntisDisconnectDialog(page(), *session, true, [this] { ++done; });
    ASSERT_TRUE(shows(QStringLiteral("untisDisconnectDelete")));
    test::click(item(QStringLiteral("untisDisconnectDelete")));
    test::waitFor(std::move(showing));
    // Waits for the toast, as onDone is expected to stay at zero and gives nothing to wait for.
    ASSERT_TRUE(test::waitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Zugangsdaten konnten nicht gelöscht werden.")});
    EXPECT_EQ(done, 0);
}

TEST_F(UntisDisconnectDialogTest, CancellingOrDecliningChangesNothingAndNoCallbackStillToasts)
{
    auto showing = showUntisDisconnectDialog(page(), *session, true, [this] { ++done; });
    ASSERT_TRUE(shows(QStringLiteral("untisDisconnectCancel")));
    test::click(item(QStringLiteral("untisDisconnectCancel")));
    test::waitFor(std::move(showing));
    EXPECT_TRUE(credentialsStored());

    // Not linked: the confirmation declined removes nothing and says nothing.
    auto asking = showUntisDisconnectDialog(page(), *session, false, [this] { ++done; });
    ASSERT_TRUE(shows(QStringLiteral("dialogCancel")));
    test::click(item(QStringLiteral("dialogCancel")));
    test::waitFor(std::move(asking));
    // Covers both dialogs so far, the cancelled one of a linked session and the declined
    // confirmation.
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(done, 0);

    // From the timetable banner (no callback): a confirmed removal only shows its toast.
    auto banner = showUntisDisconnectDialog(page(), *session, false);
    ASSERT_TRUE(shows(QStringLiteral("dialogConfirm")));
    test::click(item(QStringLiteral("dialogConfirm")));
    // Unlike the linked case this task includes the removal itself, so the toast can be checked
    // without polling.
    test::waitFor(std::move(banner));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Importierter Stundenplan gelöscht.")});
    // The path for an unlinked session deletes the plan and leaves the keychain alone.
    EXPECT_TRUE(credentialsStored());
    EXPECT_TRUE(qml->takeWarnings().isEmpty());
}

}  // namespace
}  // namespace sorvantik
