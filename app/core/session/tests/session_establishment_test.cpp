/*
 * Signs in against an account server, hands the resulting token and a fixed data key to the
 * session establishment service, and checks what that leaves in the keychain, the preferences, the
 * database and the session provider. The server lives as long as the suite, while its accounts and
 * the root container are set up again for each test. The tests wait for the returned tasks with
 * waitFor, except where one has to stay pending on purpose. The last two tests cover parsing
 * instead: the status answer and the account id inside a token.
 */
#include "app/core/providers/api_providers.h"
#include "app/core/session/auth_message.h"
#include "app/core/session/session_establishment_service.h"
#include "app/core/session/tests/session_fixture.h"
#include "packages/crypto/decrypt_notice_store.h"
#include "tests/support/account_client.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

const QString kOtherEmail = QStringLiteral("kollegin@schule.de");

// Establishments with tokens from the real account server on an ephemeral port.
class SessionEstablishmentTest : public test::SessionTest
{
public:
    // The server starts once for the suite, so separation between tests rests on the reset in
    // SetUp and not on a new process.
    static void SetUpTestSuite() { s_server = std::make_unique<test::AccountServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }

protected:
    void SetUp() override
    {
        // The base class has to go first: it prepares the device and already builds a plain root,
        // which the buildRoot call below replaces with one that talks to the server.
        test::SessionTest::SetUp();
        // The reset comes before the accounts are added, because every test registers the same two
        // addresses again.
        s_server->adminOk("POST", QStringLiteral("/admin/reset"));
        // The window's scheduler without a window: only its fallback ends a frame.
        buildRoot({apiClientProvider.overrideWith([](Ref& ref) {
                       // The fixture puts these overrides behind its own, so
                       // frameSchedulerProvider is listed twice and the later entry has to win.
                       // With the fixture's fake scheduler a frame ends when a test says so, and
                       // no test here does.
                       return std::make_shared<ApiClient>(
                           ref.watch(secureStorageProvider), ref.read(signInPortProvider), nullptr, s_server->baseUrl(),
                           ApiTimeouts{std::chrono::milliseconds(3000), std::chrono::milliseconds(500)});
                   }),
                   frameSchedulerProvider.overrideWithValue(std::shared_ptr<IFrameScheduler>(
                       std::make_shared<WindowFrameScheduler>(nullptr, std::chrono::milliseconds(0))))});
        test::AccountClient harness(*s_server);
        // The ids come from the server and are kept for comparison with the stored
        // lastLoggedInUserId. Both accounts share one password, which tokenOf relies on.
        m_teacherId = harness.addAccount(test::kTeacherEmail, test::kTeacherPassword);
        m_otherId = harness.addAccount(kOtherEmail, test::kTeacherPassword);
        // The notices are reached through a free function and not through the root, so a new root
        // does not clear them; they are reset before and after each test.
        decryptNotices().reset();
    }
    void TearDown() override
    {
        decryptNotices().reset();
        test::SessionTest::TearDown();
    }

    QString tokenOf(const QString& email) const
    {
        return test::AccountClient(*s_server).signIn(email, test::kTeacherPassword);
    }
    std::shared_ptr<SessionEstablishmentService> service() { return root().read(sessionEstablishmentProvider); }
    // This is no coroutine itself: the sign-in in tokenOf has finished before the service is
    // called, so a pending task is waiting inside the service and not for the token.
    QCoro::Task<EstablishedSession> establish(const QString& email)
    {
        return service()->establish(tokenOf(email), dekKey(), SessionSource::passwordLogin, email);
    }
    void closeSession() { test::waitFor(controller()->closeAndWaitDisposed()); }
    // The id is pasted into the SQL text, so pass plain literals without quotes. The INSERT names
    // no columns and depends on the table having exactly these four in this order.
    void addSchoolYear(const QString& id)
    {
        test::waitFor(database()->execute(
            QStringLiteral("INSERT INTO school_years VALUES ('%1', 'label', 'config', 1)").arg(id)));
    }
    // COUNT(*) yields one row even for an empty table, so first() has a row to read.
    qint64 schoolYears()
    {
        return test::waitFor(database()->select(QStringLiteral("SELECT COUNT(*) AS n FROM school_years")))
            .first()
            .integer(QStringLiteral("n"));
    }

    static std::unique_ptr<test::AccountServer> s_server;
    QString m_teacherId;
    QString m_otherId;
};

std::unique_ptr<test::AccountServer> SessionEstablishmentTest::s_server;

TEST_F(SessionEstablishmentTest, TheFirstSignInOnAFreshDeviceRunsTheSwitchAndStoresTheAccount)
{
    const EstablishedSession session = test::waitFor(establish(test::kTeacherEmail));
    ASSERT_TRUE(session.container);
    EXPECT_EQ(root().read(sessionControllerProvider), session.container);
    // No account id is stored on a fresh device, so even the first sign-in counts as a change of
    // account and raises the generation to 1.
    EXPECT_EQ(controller()->wipeGeneration(), 1);
    EXPECT_EQ(device.prefs->read(PrefKeys::lastLoggedInUserId), m_teacherId);
    EXPECT_EQ(device.prefs->read(PrefKeys::lastLoggedInUser), test::kTeacherEmail);
    EXPECT_TRUE(item("jwt_token"));
    EXPECT_EQ(item("user_dek"), kDek);
    // After the failed establishment in a later test this flag is true; a successful one has to
    // leave it false.
    EXPECT_FALSE(teardown()->handled());
    EXPECT_EQ(schoolYears(), 0);
}

TEST_F(SessionEstablishmentTest, TheSameAccountKeepsItsRows)
{
    test::waitFor(establish(test::kTeacherEmail));
    addSchoolYear(QStringLiteral("y1"));
    closeSession();
    const EstablishedSession again = test::waitFor(establish(test::kTeacherEmail));
    EXPECT_TRUE(again.container);
    // Still 1 from the first sign-in. A wipe on the second one would have raised it again and
    // removed y1.
    EXPECT_EQ(controller()->wipeGeneration(), 1);
    EXPECT_EQ(schoolYears(), 1);
}

TEST_F(SessionEstablishmentTest, AnotherAccountLeavesNothingOfTheFirstButTheDatabaseFile)
{
    test::waitFor(establish(test::kTeacherEmail));
    // The first account leaves a trace in each kind of storage: a row, a preference, a keychain
    // item and a decrypt notice. The checks after the switch look for them one by one.
    addSchoolYear(QStringLiteral("y1"));
    test::waitFor(device.prefs->write(PrefKeys::themeColor, QStringLiteral("FF336699")));
    test::waitFor(device.storage->saveWebUntisData(QStringLiteral("server"), QStringLiteral("schule"),
                                                   QStringLiteral("lehrer"), QStringLiteral("geheim"), std::nullopt));
    decryptNotices().report(2, 0, QStringLiteral("grades"));
    // Holding the container keeps it reachable after the provider has moved on, so its disposal
    // can be checked.
    const SessionContainer first = root().read(sessionControllerProvider);

    const EstablishedSession other = test::waitFor(establish(kOtherEmail));
    ASSERT_TRUE(other.container);
    EXPECT_TRUE(first->isDisposed());
    EXPECT_EQ(device.prefs->read(PrefKeys::lastLoggedInUserId), m_otherId);
    EXPECT_EQ(schoolYears(), 0);
    EXPECT_TRUE(QFileInfo::exists(mainPath()));
    EXPECT_FALSE(device.prefs->read(PrefKeys::themeColor));
    EXPECT_FALSE(device.prefs->read(PrefKeys::staleDeliveries));
    EXPECT_FALSE(item("wu_password"));
    EXPECT_TRUE(decryptNotices().value().isEmpty());
    // The new session writes.
    addSchoolYear(QStringLiteral("y2"));
    // One row and not two: y2 went in, and y1 did not come back.
    EXPECT_EQ(schoolYears(), 1);
}

TEST_F(SessionEstablishmentTest, AnEstablishmentWaitsForARunningRestoreSection)
{
    auto release = std::make_shared<detail::QueueTurn>();
    // A coroutine lambda reads its captures from the closure and not from its own frame, so the
    // closure has to outlive the suspended body; hence the named variable.
    std::function<QCoro::Task<void>()> body = [release]() -> QCoro::Task<void> {
        auto opened = qCoro(release.get(), &detail::QueueTurn::opened);
        co_await std::move(opened);
    };
    // The section has to be entered before the establishment starts, otherwise there is nothing
    // for the latter to queue behind.
    auto section = controller()->restoreSection(body);
    auto establishing = establish(test::kTeacherEmail);
    // Pending events get their turn first, so a task that is still not ready is held by the
    // section and not merely unscheduled.
    QCoreApplication::processEvents();
    EXPECT_FALSE(establishing.isReady());
    // Waiting has to happen before the first write: neither the token nor the account id may
    // appear while the restore section is running.
    EXPECT_FALSE(item("jwt_token"));
    EXPECT_FALSE(device.prefs->read(PrefKeys::lastLoggedInUserId));
    release->open();
    test::waitFor(std::move(section));
    EXPECT_TRUE(test::waitFor(std::move(establishing)).container);
}

TEST_F(SessionEstablishmentTest, AFailureAfterTheSessionOpenedDiscardsTheNewTokenAndClosesTheSession)
{
    // Writing this one preference now fails, and it is written late enough that the session is
    // already open by then.
    device.prefsStore->failing.insert(QStringLiteral("set:access_status_v1"));
    EXPECT_THROW(test::waitFor(establish(test::kTeacherEmail)), StateError);
    EXPECT_FALSE(item("jwt_token"));
    EXPECT_EQ(root().read(sessionControllerProvider), nullptr);
    EXPECT_TRUE(teardown()->handled());

    // With a token stored before (the key set-up finishing an earlier login) both stay.
    const QString token = tokenOf(test::kTeacherEmail);
    test::waitFor(teardown()->adoptToken(token));
    // The injected failure is still active, so this run breaks as the first did. What differs is
    // that the token was stored beforehand, so undoing the attempt must not take it or the session
    // away.
    try {
        test::waitFor(service()->establish(token, dekKey(), SessionSource::cryptoBootstrap, test::kTeacherEmail));
        ADD_FAILURE() << "Der Cache-Fehler kam nicht an";
    } catch (const StateError&) {
    }
    EXPECT_EQ(item("jwt_token"), token);
    EXPECT_NE(root().read(sessionControllerProvider), nullptr);
}

TEST_F(SessionEstablishmentTest, ARecoveryRefusesAnAccountThatChangedMeanwhile)
{
    // The token belongs to the teacher and the caller expects the teacher, so the mismatch can
    // only come from the stored id, which names the other account.
    test::waitFor(device.prefs->write(PrefKeys::lastLoggedInUserId, m_otherId));
    EXPECT_THROW(test::waitFor(service()->establish(tokenOf(test::kTeacherEmail), dekKey(), SessionSource::recovery,
                                                    test::kTeacherEmail, UnchangedAccount{m_teacherId})),
                 AccountChangedException);
    // The refusal has to come before the token is stored.
    EXPECT_FALSE(item("jwt_token"));
}

TEST_F(SessionEstablishmentTest, TheStatusAnswerIsReadStrictly)
{
    struct Case
    {
        const char* json;
        QString failure;
    };
    // An empty failure marks an answer that must parse. The type in brackets is what was found:
    // the text "ja" gives (string), the number 3 gives (number), and an absent field gives (null).
    // For encryption_check a null is allowed.
    const std::vector<Case> cases = {
        {R"({"has_completed_onboarding": true, "recovery_verified": false, "encryption_check": null})", {}},
        {R"({"has_completed_onboarding": "ja", "recovery_verified": false})",
         "auth/status: has_completed_onboarding fehlt oder ist kein bool (string)"},
        {R"({"has_completed_onboarding": true})", "auth/status: recovery_verified fehlt oder ist kein bool (null)"},
        {R"({"has_completed_onboarding": true, "recovery_verified": true, "encryption_check": 3})",
         "auth/status: encryption_check ist kein Text (number)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Both mistakes are caught: a bad answer that parses fails on the non-empty failure text,
        // and a good one that throws fails because its message is compared with an empty text.
        try {
            const UserStatus status = UserStatus::fromStatusMap(nlohmann::ordered_json::parse(c.json));
            EXPECT_TRUE(c.failure.isEmpty());
            EXPECT_TRUE(status.hasCompletedOnboarding);
            EXPECT_FALSE(status.encryptionCheck);
        } catch (const FormatException& failure) {
            EXPECT_EQ(failure.message(), c.failure);
        }
    }
}

TEST_F(SessionEstablishmentTest, TheAccountIdOfATokenIsItsSubjectOrNone)
{
    // Token parts are Base64url without padding, so the encoder has to drop the trailing equals
    // signs.
    const auto part = [](const char* json) {
        return QString::fromLatin1(
            QByteArray(json).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    struct Case
    {
        QString token;
        std::optional<QString> id;
    };
    // The header "kopf" and the signature "sig" are made up, yet konto-1 is still found: only the
    // middle part is read and nothing is verified. A numeric or absent sub, a token of two parts,
    // broken Base64 and text that is not JSON each give no id and no exception.
    const std::vector<Case> cases = {
        {"kopf." + part(R"({"sub":"konto-1"})") + ".sig", QStringLiteral("konto-1")},
        {"kopf." + part(R"({"sub":"ü"})") + ".sig", QStringLiteral("ü")},
        {"kopf." + part(R"({"sub":7})") + ".sig", std::nullopt},
        {"kopf." + part(R"({"sid":"x"})") + ".sig", std::nullopt},
        {"kopf." + part(R"({"sub":"a"})"), std::nullopt},
        {"kopf.%%%.sig", std::nullopt},
        {"kopf." + part("kein json") + ".sig", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token.toStdString());
        EXPECT_EQ(userIdFromJwt(c.token), c.id);
    }
    // Ties the hand-made tokens to a real one: the server puts the account id into the subject.
    EXPECT_EQ(userIdFromJwt(tokenOf(test::kTeacherEmail)), m_teacherId);
}

}  // namespace
}  // namespace sorvantik
