/*
 * Runs password sign-in, recovery by words and web login through the real controller and services
 * against the account server. Most tests prepare an account, set a fault on one path where a
 * failure is wanted, call the controller, and then read the outcome from its state, the session,
 * the device's storage and the server. The controller turns failures into a state with a text,
 * while the service lets them through as exceptions. A test that signs in again after a success
 * closes the open session first where the second sign-in has to start from none.
 */
#include "app/core/auth/sign_in/tests/sign_in_fixture.h"
#include "app/core/database/connection/sqlite_exception.h"
#include "app/core/network/failures/server_unavailable_exception.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/sync/sync_providers.h"
#include "app/core/session/auth_message.h"
#include "tests/support/wait_until.h"

namespace sorvantik {
namespace {

const QString kWords =
    QStringLiteral("abandon ability able about above absent absorb abstract absurd abuse access accident");
// Also twelve words, but no account is made with them, so the recovery fails on the mismatch and
// not on the number of words.
const QString kOtherWords =
    QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow");

class SignInFlowTest : public test::SignInTest
{
};

TEST_F(SignInFlowTest, ATrimmedLowerCaseAddressSignsInAndTheOnboardingFlagChoosesTheResult)
{
    struct Case
    {
        bool onboarded;
        LoginResult expected;
    };
    for (const Case& c :
         {Case{true, LoginResult::successExistingUser}, Case{false, LoginResult::successNeedsOnboarding}}) {
        SCOPED_TRACE(c.onboarded);
        server().adminOk("POST", QStringLiteral("/admin/reset"));
        addAccountWithKeys(test::kTeacherEmail, kWords, c.onboarded);
        // Typed with spaces and capitals; the stored last user below must be the plain address the
        // account was made with.
        test::waitFor(authController()->login(QStringLiteral("  LehrKraft@Schule.DE "), test::kTeacherPassword));
        ASSERT_FALSE(authState().hasError()) << authErrorText().toStdString();
        // The state's value is itself an optional, hence the comparison with an optional. The
        // pointer is dereferenced unchecked, which the assertion on hasError() above has to cover.
        EXPECT_EQ(*authState().valueOrNull(), std::optional(c.expected));
        EXPECT_EQ(device.prefs->read(PrefKeys::lastLoggedInUser), test::kTeacherEmail);
        ASSERT_TRUE(openSession());
        // m_dekBase64 belongs to the account made last, so in the second round this also shows
        // that the first round's session was replaced.
        EXPECT_EQ(test::base64Of(openSession()->read(dekProvider)), m_dekBase64);
        EXPECT_FALSE(root().read(loginProgressProvider));
        // The first synchronisation ran through the session's engine before the sign-in ended.
        EXPECT_EQ(root().read(syncRelayProvider)->status(), SyncStatus::synced);
    }
}

TEST_F(SignInFlowTest, TheProgressTextsArriveInOrder)
{
    addAccountWithKeys(test::kTeacherEmail, kWords, true);
    QStringList steps;
    // Collects the texts as they come; after a sign-in the progress provider is empty again, so
    // reading it at the end would show nothing.
    const ProgressSetter record = [&steps](const QString& text) { steps.append(text); };
    test::waitFor(auth()->login(test::kTeacherEmail, test::kTeacherPassword, AnyAccount{}, record));
    EXPECT_EQ(steps,
              (QStringList{"Verbindung wird hergestellt…", "Schlüssel werden abgeleitet…", "Authentifizierung läuft…",
                           "Anmeldung wird abgeschlossen…", "Daten werden synchronisiert…"}));
}

TEST_F(SignInFlowTest, AMissingEncryptionCheckIsWrittenAndAnExistingOneKept)
{
    const QString id = addAccountWithKeys(test::kTeacherEmail, kWords, true);
    test::waitFor(authController()->login(test::kTeacherEmail, test::kTeacherPassword));
    // `auto` copies the value out of the temporary account object; a reference would dangle after
    // this line. The account was made without a check value, so a string here comes from the
    // sign-in.
    const auto written = account(id)["encryption_check"];
    ASSERT_TRUE(written.is_string());
    EXPECT_FALSE(written.get<std::string>().empty());

    // A text the app would not produce itself, so that overwriting it would show.
    server().adminOk("PATCH", QStringLiteral("/admin/accounts/") + id, {{"encryption_check", "vorhanden"}});
    test::waitFor(controller()->closeAndWaitDisposed());
    test::waitFor(authController()->login(test::kTeacherEmail, test::kTeacherPassword));
    EXPECT_EQ(account(id)["encryption_check"], "vorhanden");
}

TEST_F(SignInFlowTest, FailedSignInsShowTheirTextAndLeaveNoSession)
{
    // A null `match` means no fault: the wrong password is refused by the server's normal answer.
    struct Case
    {
        const char* name;
        nlohmann::ordered_json match;
        nlohmann::ordered_json action;
        QString password;
        QString text;
    };
    // The rows follow the order of the sign-in: salts, password, token. The first two fail on the
    // same request but read differently: the 503 ends in the general fallback text, the same
    // wording that SignInFailureText passes in below.
    const std::vector<Case> cases = {
        {"salts 404",
         {{"path", "/auth/salts"}},
         {{"respond", {{"status", 404}, {"body", {{"detail", "not_found"}}}}}},
         test::kTeacherPassword,
         "Verbindung zum Server fehlgeschlagen. Bitte Internetverbindung prüfen."},
        {"salts 503",
         {{"path", "/auth/salts"}},
         {{"respond", {{"status", 503}}}},
         test::kTeacherPassword,
         "Anmeldung fehlgeschlagen – bitte Verbindung prüfen und erneut versuchen."},
        {"no salt",
         {{"path", "/auth/salts"}},
         {{"respond", {{"status", 200}, {"body", nlohmann::ordered_json::object()}}}},
         test::kTeacherPassword,
         "Dieses Konto ist nicht vollständig eingerichtet. Bitte melde dich unter support@sorvantik.app."},
        {"wrong password", nullptr, nullptr, QStringLiteral("Falsche Kreide"),
         "Falsche E-Mail oder falsches Passwort."},
        {"no token",
         {{"path", "/auth/login"}},
         {{"patch_response", {{"remove", {"access_token"}}}}},
         test::kTeacherPassword,
         "Der Server lieferte kein Zugangs-Token."},
    };
    // One account serves all rows, because no row changes it or leaves a session open.
    addAccountWithKeys(test::kTeacherEmail, kWords, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous row's fault, so that each row meets only its own.
        server().adminOk("DELETE", QStringLiteral("/admin/faults"));
        if (!c.match.is_null()) {
            server().fault(c.match, c.action);
        }
        // Returns normally even on failure; the error is found in the controller's state.
        test::waitFor(authController()->login(test::kTeacherEmail, c.password));
        EXPECT_TRUE(authState().hasError());
        EXPECT_EQ(authErrorText(), c.text);
        EXPECT_FALSE(root().read(loginProgressProvider));
        EXPECT_FALSE(openSession());
        // Matters most for the rows that get as far as the login request: a failed sign-in must
        // not leave a token for the next start.
        EXPECT_FALSE(item("jwt_token"));
    }
}

TEST_F(SignInFlowTest, TheDatabaseOpensWhileTheServerIsAskedAndTheKeysDerivedNotOnlyWithTheSession)
{
    addAccountWithKeys(test::kTeacherEmail, kWords, true);
    const auto database = root().read(tableAccessProvider);
    // Getting the database object does not open it. If it were open already, the check at the end
    // would prove nothing.
    ASSERT_FALSE(database->connection().isOpen());
    // Refused after the derivation: no session ever asks the database for anything.
    test::waitFor(authController()->login(test::kTeacherEmail, QStringLiteral("Falsche Kreide")));
    EXPECT_EQ(authErrorText(), "Falsche E-Mail oder falsches Passwort.");
    EXPECT_FALSE(openSession());
    // Waits, because the opening runs beside the sign-in and may finish after the refusal.
    EXPECT_TRUE(test::waitUntil([&] { return database->connection().isOpen(); }));
}

// A plain TEST: userText() is static and needs neither server nor device.
TEST(SignInFailureText, TheLocalDatabaseFailingIsNamedAndNotAConnectionProblem)
{
    const QString fallback = QStringLiteral("Anmeldung fehlgeschlagen – bitte Verbindung prüfen und erneut versuchen.");
    // A failure that carries a user text keeps it, two SQLite codes get a text of their own (13 is
    // SQLITE_FULL, 14 is SQLITE_CANTOPEN), and an unknown exception gets the caller's fallback.
    const std::pair<std::exception_ptr, QString> cases[] = {
        {std::make_exception_ptr(AuthMessage(QStringLiteral("Falsche E-Mail oder falsches Passwort."))),
         QStringLiteral("Falsche E-Mail oder falsches Passwort.")},
        {std::make_exception_ptr(SqliteException(13, QStringLiteral("database or disk is full"))),
         QStringLiteral("Der Speicher ist voll. Gib auf diesem Gerät Speicherplatz frei – deine Daten bleiben "
                        "erhalten, bis dahin wird nichts Neues gespeichert.")},
        {std::make_exception_ptr(SqliteException(14, QStringLiteral("unable to open database file"))),
         QStringLiteral("Die lokale Datenbank kann nicht geöffnet werden. Prüfe, ob der Datenordner vorhanden und "
                        "beschreibbar ist.")},
        {std::make_exception_ptr(std::runtime_error("socket closed")), fallback},
    };
    for (const auto& [failure, text] : cases) {
        EXPECT_EQ(AuthController::userText(failure, fallback), text);
    }
}

TEST_F(SignInFlowTest, AnUnavailableServerReachesTheServiceCallerAsItIs)
{
    addAccountWithKeys(test::kTeacherEmail, kWords, true);
    // The same fault as the "salts 503" row above, seen one layer lower: the caller of the service
    // gets the typed exception instead of a text.
    server().fault({{"path", "/auth/salts"}}, {{"respond", {{"status", 503}}}});
    EXPECT_THROW(test::waitFor(auth()->login(test::kTeacherEmail, test::kTeacherPassword)), ServerUnavailableException);
}

TEST_F(SignInFlowTest, AKeylessAccountAdoptsTheTokenAndStartsTheKeySetUpWithoutASession)
{
    const QString id = addKeylessAccount(test::kTeacherEmail);
    test::waitFor(authController()->login(test::kTeacherEmail, test::kTeacherPassword));
    // A missing key outweighs the onboarding flag: this account is not onboarded, the one in
    // CryptoBootstrapTest is, and both end as cryptoPending.
    EXPECT_EQ(*authState().valueOrNull(), std::optional(LoginResult::cryptoPending));
    // The token is stored already, because finishing the set-up needs it; the data key is not, as
    // it counts only once the server has its wrapped form.
    EXPECT_TRUE(item("jwt_token"));
    EXPECT_FALSE(item("user_dek"));
    EXPECT_FALSE(openSession());
    EXPECT_EQ(device.prefs->read(PrefKeys::lastLoggedInUserId), id);
    // Guards the dereferences below; the sign-in itself has started the set-up.
    ASSERT_TRUE(bootstrap()->kek());
    EXPECT_EQ(bootstrap()->kek()->size(), 32);
    EXPECT_EQ(bootstrap()->dek()->size(), 32);
    // Split at single spaces, so a doubled space would give 13 parts and fail.
    EXPECT_EQ(bootstrap()->words()->split(u' ').size(), 12);
}

TEST_F(SignInFlowTest, TheRecoveryWordsResetThePassword)
{
    addAccountWithKeys(test::kTeacherEmail, kWords, true);
    const QString dek = m_dekBase64;
    test::waitFor(authController()->recover(test::kTeacherEmail, kWords, test::kSignInNewPassword));
    ASSERT_FALSE(authState().hasError()) << authErrorText().toStdString();
    EXPECT_EQ(*authState().valueOrNull(), std::optional(LoginResult::successExistingUser));
    ASSERT_TRUE(openSession());
    // Recovery keeps the data key and only wraps it anew under the new password. A new key would
    // leave the data encrypted so far unreadable.
    EXPECT_EQ(test::base64Of(openSession()->read(dekProvider)), dek);

    test::waitFor(controller()->closeAndWaitDisposed());
    // The old password goes first, so the success after it also shows that the controller's error
    // state is replaced by the next sign-in.
    test::waitFor(authController()->login(test::kTeacherEmail, test::kTeacherPassword));
    EXPECT_EQ(authErrorText(), QStringLiteral("Falsche E-Mail oder falsches Passwort."));
    test::waitFor(authController()->login(test::kTeacherEmail, test::kSignInNewPassword));
    EXPECT_EQ(*authState().valueOrNull(), std::optional(LoginResult::successExistingUser));
}

TEST_F(SignInFlowTest, WrongWordsGiveTheirText)
{
    addAccountWithKeys(test::kTeacherEmail, kWords, true);
    test::waitFor(authController()->recover(test::kTeacherEmail, kOtherWords, test::kSignInNewPassword));
    // The text leaves open whether the address or the words were wrong.
    EXPECT_EQ(
        authErrorText(),
        QStringLiteral("Wiederherstellung fehlgeschlagen: E-Mail oder Schlüssel falsch (oder temporär gesperrt)."));
    EXPECT_FALSE(openSession());
}

TEST_F(SignInFlowTest, AResetTheServerAnswersWithoutTheKeyOrRefusesNamesItAndKeepsTheOldPassword)
{
    // The first row fails before the reset, as the verified answer lacks the wrapped key; the
    // second fails at the reset itself. In both the server's account must stay untouched.
    const struct
    {
        const char* path;
        nlohmann::ordered_json action;
        QString text;
    } cases[] = {
        {"/auth/recovery/verify",
         {{"patch_response", {{"remove", {"encrypted_dek_recovery"}}}}},
         QStringLiteral("Server lieferte keinen Recovery-Schlüssel (Account beschädigt?).")},
        {"/auth/recovery/reset",
         {{"respond", {{"status", 410}}}},
         QStringLiteral("Passwort-Reset fehlgeschlagen. Bitte erneut versuchen.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        server().adminOk("POST", QStringLiteral("/admin/reset"));
        addAccountWithKeys(test::kTeacherEmail, kWords, true);
        server().fault({{"path", c.path}}, c.action);
        test::waitFor(authController()->recover(test::kTeacherEmail, kWords, test::kSignInNewPassword));
        EXPECT_EQ(authErrorText(), c.text);
        EXPECT_FALSE(openSession());
        // The proof that nothing was changed: the old password still signs in. This opens a
        // session, which is closed again before the next row.
        test::waitFor(authController()->login(test::kTeacherEmail, test::kTeacherPassword));
        EXPECT_FALSE(authState().hasError()) << authErrorText().toStdString();
        test::waitFor(controller()->closeAndWaitDisposed());
    }
}

TEST_F(SignInFlowTest, ARecoveryIntoAnotherAccountThanTheLastOneIsAnAccountSwitch)
{
    addAccountWithKeys(test::kTeacherEmail, kWords, true);
    // Makes the device believe that another account was signed in last. The recovery has to carry
    // on as an account switch and not refuse.
    test::waitFor(device.prefs->write(PrefKeys::lastLoggedInUserId, QStringLiteral("ein-anderes-konto")));
    test::waitFor(authController()->recover(test::kTeacherEmail, kWords, test::kSignInNewPassword));
    ASSERT_FALSE(authState().hasError()) << authErrorText().toStdString();
    EXPECT_TRUE(openSession());
}

TEST_F(SignInFlowTest, AStoredAccountThatChangesWhileTheRecoveryRunsEndsWithTheResetText)
{
    addAccountWithKeys(test::kTeacherEmail, kWords, true);
    const QString otherId = addKeylessAccount(QStringLiteral("kollegin@schule.de"));
    // Holds the reset request open on the server, which gives the test a moment in the middle of
    // the recovery to change the stored account.
    server().fault({{"path", "/auth/recovery/reset"}}, {{"hang", true}});
    // Not awaited yet: the coroutine runs on while the test waits for the fault to fire.
    auto recovering = authController()->recover(test::kTeacherEmail, kWords, test::kSignInNewPassword);
    ASSERT_TRUE(test::waitUntil(
        [this] { return server().adminOk("GET", QStringLiteral("/admin/faults"))[0]["fired"].get<int>() > 0; }, 10000));
    // Has to come after the request has reached the server and before its release; earlier, it
    // would be the plain account switch of the test above.
    test::waitFor(device.prefs->write(PrefKeys::lastLoggedInUserId, otherId));
    server().adminOk("POST", QStringLiteral("/admin/faults/release"));
    test::waitFor(std::move(recovering));
    // By now the password is reset on the server, so the text sends the user to the new password
    // instead of reporting a failed reset.
    EXPECT_EQ(authErrorText(), QStringLiteral("Passwort zurückgesetzt. Bitte mit dem neuen Passwort anmelden."));
    EXPECT_FALSE(openSession());
    EXPECT_FALSE(item("jwt_token"));
}

TEST_F(SignInFlowTest, AWebLoginOpensTheSessionOrNamesItsFailure)
{
    // Not onboarded, yet the web login below gives successExistingUser: unlike the password
    // sign-in, it does not choose its result by this flag.
    addAccountWithKeys(test::kTeacherEmail, kWords, false);
    // Another client's sign-in supplies the token. With the token and the data key handed over,
    // the device needs no password.
    const QString token = test::AccountClient(server()).signIn(test::kTeacherEmail, test::kTeacherPassword);
    test::waitFor(authController()->completeWebLogin(token, m_dekBase64));
    ASSERT_FALSE(authState().hasError()) << authErrorText().toStdString();
    EXPECT_EQ(*authState().valueOrNull(), std::optional(LoginResult::successExistingUser));
    EXPECT_EQ(test::base64Of(openSession()->read(dekProvider)), m_dekBase64);

    test::waitFor(controller()->closeAndWaitDisposed());
    server().fault({{"path", "/auth/status"}}, {{"respond", {{"status", 500}}}});
    // The token and key that worked before are used again, so the failure comes from the status
    // request alone. Its message is appended to the web login's own opening words.
    test::waitFor(authController()->completeWebLogin(token, m_dekBase64));
    EXPECT_EQ(authErrorText(), QStringLiteral("Fehler beim Web-Login Abschluss: Verbindung zum Server-Status "
                                              "fehlgeschlagen. Bitte erneut versuchen."));
    EXPECT_FALSE(openSession());
}

}  // namespace
}  // namespace sorvantik
