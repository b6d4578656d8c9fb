/*
 * Saves a WebUntis login through the dialog's model and reads it back through a second model, with
 * the real keyring in between. Each model reaches the keyring through a session container, a
 * WebUntisSyncService and a storage facade. The second model gets a new set of these, so the two
 * share only the keyring and the fixture's database, and what it shows must have been stored.
 */
#include "host/plugins/secret_service_store.h"

#include "app/core/database/tests/encrypted_database_fixture.h"
#include "app/core/services/secure_storage/secure_storage_service.h"
#include "packages/core/time/clock.h"
#include "packages/core/async/session_life.h"
#include "app/core/webuntis/untis_lesson_repository_impl.h"
#include "app/core/webuntis/untis_sync_state_repository_impl.h"
#include "app/core/webuntis/web_untis_credentials_commands.h"
#include "app/core/webuntis/web_untis_sync_service.h"
#include "app/core/webuntis/webuntis_providers.h"
#include "app/features/settings/web_untis_dialog.h"
#include "packages/injection/container.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// "WebUntis konfigurieren" over a session whose WebUntis service keeps the login in the real
// Secret Service plug-in; only inside run_with_private_keyring.sh.
class WebUntisCredentialsKeyringTest : public test::EncryptedDatabaseTest
{
protected:
    // The skip comes first, so neither the database nor the keyring is touched without the private
    // keyring. The login is deleted up front because one left by an earlier run would otherwise be
    // there from the start.
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("SORVANTIK_PRIVATE_KEYRING")) {
            GTEST_SKIP() << "needs the private keyring of run_with_private_keyring.sh";
        }
        EncryptedDatabaseTest::SetUp();
        test::waitFor(storage()->deleteWebUntisData());
        session = sessionOver(storage());
    }
    void TearDown() override
    {
        // TearDown also runs after a skip. `session` is null then, and the keyring must be left
        // alone.
        if (session) {
            session->dispose();
            test::waitFor(storage()->deleteWebUntisData());
        }
        EncryptedDatabaseTest::TearDown();
    }

    // A keyring facade of its own, as each start of the app makes one.
    static std::shared_ptr<SecureStorageService> storage()
    {
        return std::make_shared<SecureStorageService>(std::make_shared<SecretServiceStore>());
    }

    // Builds what one start of the app would have: a new service on the given keyring. Both
    // providers get the same service object, so queries and commands act on one state. The lessons
    // and the sync state use the fixture's database.
    std::shared_ptr<Container> sessionOver(std::shared_ptr<SecureStorageService> keyring)
    {
        WebUntisSyncService::Collaborators c;
        c.secureStorage = std::move(keyring);
        c.lessons = std::make_shared<UntisLessonRepositoryImpl>(db, encryption);
        c.syncState = std::make_shared<UntisSyncStateRepositoryImpl>(db);
        c.clock = std::make_shared<SystemClock>();
        c.life = std::make_shared<SessionLife>();
        // Accepts every server name without contacting it, so saving needs no network.
        c.checkServer = [](const QString&) {};
        c.isReadonly = [] { return false; };
        auto service = std::make_shared<WebUntisSyncService>(std::move(c));
        return std::make_shared<Container>(std::vector<Override>{
            webUntisSyncQueriesProvider.overrideWithValue(std::shared_ptr<IWebUntisSyncQueries>(service)),
            webUntisCredentialsCommandsProvider.overrideWithValue(
                std::make_shared<WebUntisCredentialsCommands>(service)),
        });
    }

    std::shared_ptr<Container> session;
};

// What "Speichern" stores is what the dialog shows when it opens again after a new start: the
// names trimmed, the password with its blanks, also one of blanks only.
TEST_F(WebUntisCredentialsKeyringTest, SpeichernStoresTheLoginThatTheNextDialogShows)
{
    struct Case
    {
        const char* name;
        QString password;
    };
    const Case cases[] = {
        {"edge blanks", QStringLiteral("  Kreide und Tafel 7 ")},
        {"blanks only", QStringLiteral("   ")},
        {"umlaut", QStringLiteral("Geheimnis mit Ümlaut")},
    };
    // The keyring is not cleared between cases, so each save has to replace the one before. If the
    // password of blanks were dropped, the dialog would not show those three blanks again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebUntisCredentialsModel typed(nullptr, sessionCredentialsPort(session), {});
        // Blanks are put before, after or around the names. Only the outer ones may go: "Gym Nord
        // " must come back as "Gym Nord".
        typed.setServer(QStringLiteral(" nessa.webuntis.com "));
        typed.setSchool(QStringLiteral("Gym Nord "));
        typed.setUsername(QStringLiteral(" mueller"));
        typed.setPassword(c.password);
        test::waitFor(typed.runSave(nullptr));

        // Stands for the next start: a new facade, service and container, while the first session
        // still exists.
        const std::shared_ptr<Container> restarted = sessionOver(storage());
        WebUntisCredentialsModel reopened(nullptr, sessionCredentialsPort(restarted), {});
        test::waitFor(reopened.load());
        // Comparing lists shows all four fields in one failure message. The extra parentheses keep
        // the macro from splitting its arguments at the commas inside the braces.
        EXPECT_EQ((QStringList{reopened.server(), reopened.school(), reopened.username(), reopened.password()}),
                  (QStringList{QStringLiteral("nessa.webuntis.com"), QStringLiteral("Gym Nord"),
                               QStringLiteral("mueller"), c.password}));
        restarted->dispose();
    }
}

}  // namespace
}  // namespace sorvantik
