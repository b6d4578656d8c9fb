/*
 * Runs the user-facing sign-out functions against containers from the fixture and checks what is
 * left of the device afterwards. The first suite replaces the auth repository with a counting
 * fake; the second lets a real API client talk to a test account server, whose admin routes
 * revoke, expire or drop things. Control goes from dialog answer or refused request to the root's
 * teardown, then to journal, keychain, database file and router. The evidence is read from
 * recording fakes and from the device's storage. Those fakes are shared by a whole test, so a test
 * that goes round more than once depends on the order of its cases.
 */
#include "app/core/network/failures/unauthorized_exception.h"
#include "app/core/network/user_api.h"
#include "app/core/providers/api_providers.h"
#include "app/core/teardown/local_sign_out.h"
#include "app/core/teardown/tests/teardown_fixture.h"
#include "tests/support/account_client.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::TeardownTest;

class RecordingAuthRepository final : public IAuthRepository
{
public:
    int logouts = 0;
    QCoro::Task<void> logoutOnServer() override
    {
        // Counted here and nowhere else, so the final total shows how many confirmed sign-outs
        // reached the server step.
        ++logouts;
        co_return;
    }
};

const QString kToken = QStringLiteral("eyJ.anmeldung.sig");

// Sign-out and reset with the dialogs, toasts and router faked and the server kept away.
class LocalSignOutTest : public TeardownTest
{
protected:
    void SetUp() override
    {
        TeardownTest::SetUp();
        // The base SetUp has already built a root; this call replaces it with one whose last
        // override is the counting repository. Anything read from the first root would belong to a
        // discarded container, so no provider is read before this point.
        buildRoot({authRepositoryProvider.overrideWithValue(std::shared_ptr<IAuthRepository>(server))});
    }
    // Puts something in every place the tests look at afterwards: token, data key, an account
    // preference, the device's own client id and a database row. It can be called again after a
    // cancelled logout, where row y1 is still there; INSERT OR REPLACE then overwrites it.
    void signIn()
    {
        test::waitFor(teardown()->adoptToken(kToken));
        test::waitFor(device.storage->saveDek(QStringLiteral("ZGVr")));
        test::waitFor(device.prefs->write(PrefKeys::lastLocalSyncAt, QStringLiteral("2026-12-01T08:00:00Z")));
        test::waitFor(device.prefs->write(PrefKeys::syncClientId, QStringLiteral("geraet-1")));
        const auto db = database();
        db->armWrites();
        test::waitFor(
            db->execute(QStringLiteral("INSERT OR REPLACE INTO school_years VALUES ('y1', 'label', 'config', 1)")));
    }

    std::shared_ptr<RecordingAuthRepository> server = std::make_shared<RecordingAuthRepository>();
    QObject page;
};

TEST_F(LocalSignOutTest, TheTeachersSignOutAsksFirstAndWarnsAboutUnsyncedChanges)
{
    struct Case
    {
        bool unsynced;
        bool confirm;
        QString asked;
    };
    // Both cancelled cases come before the confirmed one. The router's locations and the
    // orchestrator's disposed flag are not reset between rounds, so a confirmed round placed
    // earlier would make the cancelled ones fail.
    const std::vector<Case> cases = {
        {true, false, QStringLiteral("Nicht synchronisierte Änderungen|Trotzdem abmelden|Abbrechen|destruktiv")},
        {false, false, QStringLiteral("Abmelden?|Abmelden|Abbrechen|destruktiv")},
        {true, true, QStringLiteral("Nicht synchronisierte Änderungen|Trotzdem abmelden|Abbrechen|destruktiv")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked.toStdString());
        signIn();
        openSession();
        // Reset only after signIn(), because adopting a token ends a session left open by the
        // previous round and would count as a close.
        closer->closes = 0;
        dialogs->asked.clear();
        dialogs->confirm = c.confirm;
        orchestrator->unsynced = c.unsynced;
        test::waitFor(performLogout(&page, root()));
        // Compares the whole list, so a second question in the same logout would fail as well as a
        // wrong text.
        EXPECT_EQ(dialogs->asked, QStringList{c.asked});
        EXPECT_EQ(navigator->locations, c.confirm ? QStringList{"/login?reason=signed_out"} : QStringList{});
        EXPECT_EQ(teardown()->handled(), c.confirm);
        EXPECT_EQ(channelClosed(), c.confirm);
        EXPECT_EQ(orchestrator->disposed, c.confirm);
        EXPECT_EQ(closer->closes, c.confirm ? 1 : 0);
        // A cancelled logout has to leave token and database file untouched; a confirmed one
        // removes both.
        EXPECT_EQ(item("jwt_token").has_value(), !c.confirm);
        EXPECT_EQ(QFileInfo::exists(mainPath()), !c.confirm);
    }
    // Three rounds ran but only the last was confirmed, so one server logout and one progress run
    // are the totals. A cancelled round that got past the dialog would raise them.
    EXPECT_EQ(server->logouts, 1);
    EXPECT_EQ(dialogs->progressRuns, 1);
    EXPECT_TRUE(toasts->errors.isEmpty());
    EXPECT_FALSE(device.hasPref("lastLocalSyncAt"));
    // The client id belongs to the device and not to the account, so it outlives the sign-out that
    // removes the last sync time.
    EXPECT_TRUE(device.hasPref("sync_client_id"));
    EXPECT_FALSE(stored());
}

TEST_F(LocalSignOutTest, AnUnreadableTokenLeavesTheTeacherSignedInWhereSheIs)
{
    // Stored before this keychain service ever saw it, so the read reaches the keychain and fails.
    device.keychain->items.insert({SecureStorageService::kItemGroup, QStringLiteral("jwt_token")},
                                  {kToken, SecureItemAttributes{}});
    // Without the token a sign-out could not be bound to its sign-in, so the failing read has to
    // stop everything before the first removal.
    device.keychain->failingCalls.insert(QStringLiteral("read:jwt_token"));
    test::waitFor(teardownLocallyAndGoToLogin(&page, root()));
    EXPECT_EQ(toasts->errors, QStringList{"Das Abmelden ging nicht; du bist weiter angemeldet."});
    EXPECT_TRUE(navigator->locations.isEmpty());
    EXPECT_FALSE(teardown()->handled());
    // No record may be left behind: a later settling would otherwise finish a sign-out the user
    // was told did not happen.
    EXPECT_FALSE(stored());
    EXPECT_TRUE(device.keychain->valueOf(SecureStorageService::kItemGroup, QStringLiteral("jwt_token")));
}

TEST_F(LocalSignOutTest, AFailedStepEndsAtTheLoginAndTheJournalFinishesLater)
{
    signIn();
    // Fails a removal in the middle of the sign-out, after the record has been journalled. Unlike
    // an unreadable token, this no longer keeps the user signed in: she gets the error and still
    // lands at the login.
    device.keychain->failingCalls.insert(QStringLiteral("removeGroup:sorvantik"));
    test::waitFor(teardownLocallyAndGoToLogin(&page, root()));
    EXPECT_EQ(toasts->errors, QStringList{"Ein Fehler ist aufgetreten. Bitte App neu starten."});
    EXPECT_EQ(navigator->locations, QStringList{"/login?reason=signed_out"});
    EXPECT_EQ(closer->closes, 1);
    // An assertion and not an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(journal()->pending());
    EXPECT_EQ(journal()->pending()->reason, QStringLiteral("signed_out"));

    // The next start settles it.
    device.keychain->failingCalls.clear();
    // settle() gets no argument here, so it works from the stored record alone, as it would after
    // a restart.
    EXPECT_TRUE(std::holds_alternative<TeardownDone>(test::waitFor(journal()->settle()).outcome()));
    EXPECT_FALSE(stored());
}

TEST_F(LocalSignOutTest, ASyncEngineThatCanNotBeStoppedDoesNotKeepTheLocalData)
{
    signIn();
    openSession(/*syncEngine=*/false);
    dialogs->confirm = true;
    test::waitFor(performLogout(&page, root()));
    // Unknown unsynced state warns as if there were changes.
    ASSERT_EQ(dialogs->asked.size(), 1);
    EXPECT_TRUE(dialogs->asked.first().startsWith(QStringLiteral("Nicht synchronisierte Änderungen|")));
    EXPECT_TRUE(toasts->errors.isEmpty());
    EXPECT_EQ(navigator->locations, QStringList{"/login?reason=signed_out"});
    // The channel closes although the engine could not be built, so one failed part of the session
    // does not hold back the others.
    EXPECT_TRUE(channelClosed());
    EXPECT_FALSE(item("jwt_token").has_value());
    EXPECT_FALSE(QFileInfo::exists(mainPath()));
    EXPECT_EQ(closer->closes, 1);
    EXPECT_FALSE(stored());
}

TEST_F(LocalSignOutTest, APageThatIsGoneGetsNoToastAndNoRoute)
{
    signIn();
    // This failure normally produces an error toast, as the failed-step test shows. Without it an
    // empty toast list would prove nothing about the missing page.
    device.keychain->failingCalls.insert(QStringLiteral("removeGroup:sorvantik"));
    auto gone = std::make_unique<QObject>();
    auto tearing = teardownLocallyAndGoToLogin(gone.get(), root());
    // The page is destroyed after the teardown has started and before it is waited for, so it
    // disappears during the work and not before it.
    gone.reset();
    test::waitFor(std::move(tearing));
    EXPECT_TRUE(toasts->errors.isEmpty());
    EXPECT_TRUE(navigator->locations.isEmpty());
    // The teardown itself still counts as handled; only what would be shown on the page is
    // dropped.
    EXPECT_TRUE(teardown()->handled());
}

TEST_F(LocalSignOutTest, TheEmergencyResetAtTheSchemaWallRemovesTheFileWithoutASession)
{
    // Opening creates the database file, so its absence at the end is the work of the reset.
    test::waitFor(database()->ensureOpen());
    database()->health().markFault(LocalDbFault::schemaMismatch);
    ASSERT_TRUE(QFileInfo::exists(mainPath()));
    // Held across the reset so that the fault can be checked without asking for the database,
    // which might clear it by opening again.
    const auto health = root().read(localDatabaseHealthProvider);
    test::waitFor(emergencyReset(&page, root()));
    // Cleared by the reset itself, before anything reads the database again: otherwise the way
    // to the login screen leads back to the wall.
    EXPECT_FALSE(health->fault());
    // The fake dialog confirms by default, so the reset goes ahead after this one question.
    EXPECT_EQ(dialogs->asked, QStringList{"Lokale Daten zurücksetzen?|Zurücksetzen|Abbrechen|destruktiv"});
    EXPECT_FALSE(QFileInfo::exists(mainPath()));
    EXPECT_EQ(navigator->locations, QStringList{"/login?reason=signed_out"});
    EXPECT_TRUE(toasts->errors.isEmpty());
    EXPECT_FALSE(stored());
    EXPECT_FALSE(database()->health().fault());
}

// Against the real account server on an ephemeral port.
class TeardownAgainstTheServerTest : public TeardownTest
{
public:
    // One server process serves the whole suite; its accounts, faults and request log would carry
    // over, which is why SetUp posts a reset before each test.
    static void SetUpTestSuite() { s_server = std::make_unique<test::AccountServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }

protected:
    void SetUp() override
    {
        TeardownTest::SetUp();
        s_server->adminOk("POST", QStringLiteral("/admin/reset"));
        // A factory and not a ready value, because the client needs the storage and sign-in port
        // of the very container it is built in. Through that port a refused request reaches the
        // teardown under test.
        buildRoot({apiClientProvider.overrideWith([](Ref& ref) {
            return std::make_shared<ApiClient>(
                ref.watch(secureStorageProvider), ref.read(signInPortProvider), nullptr, s_server->baseUrl(),
                ApiTimeouts{std::chrono::milliseconds(3000), std::chrono::milliseconds(500)});
        })});
        test::AccountClient harness(*s_server);
        m_accountId = harness.addAccount(test::kTeacherEmail, test::kTeacherPassword);
        const QString token = harness.signIn(test::kTeacherEmail, test::kTeacherPassword);
        // The token is adopted before the session is opened, since adopting ends an open session.
        test::waitFor(teardown()->adoptToken(token));
        // The data key at rest in the device lock's vault (which takes it out of the plain keychain item).
        test::waitFor(device.vault->enroll(
            QByteArray(32, '\x5a'), QStringLiteral("2468"), [] { return true; }, false));
        const auto db = database();
        db->armWrites();
        test::waitFor(db->execute(QStringLiteral("INSERT INTO school_years VALUES ('y1', 'label', 'config', 1)")));
        openSession();
    }

    // Sends one authenticated request. When the server refuses the token, the caller gets
    // UnauthorizedException and the teardown starts on its own path.
    QCoro::Task<std::optional<nlohmann::ordered_json>> status()
    {
        return UserApi(root().read(apiClientProvider)).getUserStatus();
    }
    qint64 schoolYears()
    {
        return test::waitFor(database()->select(QStringLiteral("SELECT COUNT(*) AS n FROM school_years")))
            .first()
            .integer(QStringLiteral("n"));
    }

    static std::unique_ptr<test::AccountServer> s_server;
    QString m_accountId;
};

std::unique_ptr<test::AccountServer> TeardownAgainstTheServerTest::s_server;

TEST_F(TeardownAgainstTheServerTest, ARevokedDeviceLosesTokenKeyAndVaultButKeepsItsRows)
{
    // Shows that the token works before the revocation, so the later refusal comes from the
    // revocation.
    ASSERT_TRUE(test::waitFor(status()));
    ASSERT_TRUE(item("lock_vault"));
    ASSERT_TRUE(item("jwt_token"));
    s_server->adminOk("POST", QStringLiteral("/admin/accounts/%1/revoke").arg(m_accountId),
                      {{"scope", "device"}, {"client_id", "geraet-1"}, {"detail", "session_revoked_device"}});
    EXPECT_THROW(test::waitFor(status()), UnauthorizedException);
    // The exception can reach the caller before the teardown has finished, so the checks wait for
    // the route first.
    ASSERT_TRUE(routedTimes(1));
    EXPECT_EQ(navigator->locations, QStringList{"/login?reason=revoked_device"});
    EXPECT_EQ(closer->closes, 1);
    EXPECT_FALSE(item("jwt_token"));
    EXPECT_FALSE(item("user_dek"));
    // This is the check that matters for the data key: enrolling had already moved it from
    // user_dek into the vault.
    EXPECT_FALSE(item("lock_vault"));
    EXPECT_FALSE(device.hasPref("lock_enabled"));
    EXPECT_EQ(schoolYears(), 1);
    EXPECT_FALSE(stored());
    EXPECT_TRUE(teardown()->hardHandled());
}

TEST_F(TeardownAgainstTheServerTest, AnExpiredTokenLosesOnlyTheToken)
{
    const auto account = s_server->adminOk("GET", QStringLiteral("/admin/accounts/") + m_accountId);
    // The server was reset and the harness signed in once, so the first session in the list is the
    // one whose token the device holds.
    const QString sid = QString::fromStdString(account["sessions"][0]["sid"].get<std::string>());
    s_server->adminOk("POST", QStringLiteral("/admin/sessions/%1/expire").arg(sid));
    EXPECT_THROW(test::waitFor(status()), UnauthorizedException);
    ASSERT_TRUE(routedTimes(1));
    EXPECT_EQ(navigator->locations, QStringList{"/login?reason=expired"});
    EXPECT_FALSE(item("jwt_token"));
    // Expiry is the soft case: vault, lock setting and rows stay, so the next sign-in can go on
    // with the same data.
    EXPECT_TRUE(item("lock_vault"));
    EXPECT_TRUE(device.hasPref("lock_enabled"));
    EXPECT_EQ(schoolYears(), 1);
    EXPECT_TRUE(teardown()->handled());
    EXPECT_FALSE(teardown()->hardHandled());
}

TEST_F(TeardownAgainstTheServerTest, ASignOutWhoseLogoutIsDroppedCompletesLocally)
{
    s_server->fault({{"path", "/auth/logout"}, {"times", -1}}, {{"drop", true}});
    QObject page;
    test::waitFor(teardownLocallyAndGoToLogin(&page, root()));
    // Lifts the fault once the sign-out has completed, so the sign-out had to finish while the
    // logout was still being dropped.
    s_server->adminOk("POST", QStringLiteral("/admin/faults/release"));
    EXPECT_EQ(navigator->locations, QStringList{"/login?reason=signed_out"});
    EXPECT_TRUE(toasts->errors.isEmpty());
    EXPECT_TRUE(device.keychain->items.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(mainPath()));
    EXPECT_FALSE(stored());
    EXPECT_TRUE(channelClosed());
    EXPECT_TRUE(orchestrator->disposed);
    EXPECT_EQ(closer->closes, 1);
    const auto requests = s_server->adminOk("GET", QStringLiteral("/admin/requests?since=0"));
    bool loggedOut = false;
    for (const auto& request : requests) {
        // Searches the whole serialized entry, so the check does not depend on the field names of
        // the request log. It shows the logout was really attempted although its answer never
        // came.
        loggedOut = loggedOut || request.dump().find("/auth/logout") != std::string::npos;
    }
    EXPECT_TRUE(loggedOut);
}

}  // namespace
}  // namespace sorvantik
