/*
 * Runs the recovery gate against the harness's account server: checking typed recovery words,
 * confirming the password, and rotating to new words. The fixture creates an account whose data
 * key is wrapped with keys derived from known words, signs in, and then empties the server's
 * request log. Tests call gate() for a fresh service each time, while preferences and the verified
 * mark are shared through the fixture. Server lockouts are produced either by an injected fault or
 * by real wrong checks.
 */
#include "app/core/auth/recovery_gate_service.h"
#include "tests/support/account_client.h"
#include "tests/support/in_memory_key_value_store.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using Json = nlohmann::ordered_json;

const QString& kGateEmail = test::kTeacherEmail;
const QString& kGatePassword = test::kTeacherPassword;

// An account with keys on the harness's server, signed in, and the gate over it.
class RecoveryGateTest : public ::testing::Test
{
public:
    // The words yield two keys with separate jobs: the encryption key wraps m_dek, and the auth
    // key is what the server compares. The account must exist before signIn().
    void SetUp() override
    {
        m_words = m_account.kms.generateRecoveryWords();
        const RecoveryKeys recovery = test::waitFor(m_account.kms.deriveRecoveryKeys(m_words));
        m_dek = m_account.kms.generateDek();
        m_account.addAccount(
            kGateEmail, kGatePassword,
            {{"encrypted_dek_password", "unbenutzt"},
             {"encrypted_dek_recovery", m_account.kms.encryptDEK(m_dek, recovery.encryptionKey).toStdString()},
             {"recovery_auth_key", recovery.authKey.toStdString()}});
        m_account.signIn(kGateEmail, kGatePassword);
        // confirmPassword() takes the account's e-mail from this preference and fails without it.
        test::waitFor(m_prefs->write(PrefKeys::lastLoggedInUser, kGateEmail));
        // Drops the traffic of the set-up, so that a test can claim that nothing was sent.
        m_server.adminOk("DELETE", QStringLiteral("/admin/requests"));
    }

    // The returned service is a temporary in most calls. That works because test::waitFor()
    // finishes the task within the same full expression; a task stored in a variable would outlive
    // its service. The key callback holds `this`, so a service must not outlive the fixture
    // either.
    RecoveryGateService gate()
    {
        return RecoveryGateService(std::make_shared<AuthApi>(m_account.client),
                                   std::make_shared<KeyManagementService>(KeyManagementService::cheapParams()), m_prefs,
                                   m_verified, [this] { return std::make_shared<const SecretBytes>(m_dek); });
    }

    Json requests() const { return m_server.adminOk("GET", QStringLiteral("/admin/requests?since=0")); }

    // Declaration order matters: m_account is built from m_server, and m_verified from m_prefs.
    test::AccountServer m_server;
    test::AccountClient m_account{m_server};
    std::shared_ptr<AppPrefs> m_prefs = std::make_shared<AppPrefs>(std::make_shared<test::InMemoryKeyValueStore>());
    std::shared_ptr<RecoveryVerifiedStore> m_verified = std::make_shared<RecoveryVerifiedStore>(m_prefs);
    QString m_words;
    QByteArray m_dek;
};

TEST_F(RecoveryGateTest, WordsAreCheckedInLowerCaseWithSingleBlanks)
{
    QString typed = QStringLiteral("  ") + m_words.toUpper();
    // Each blank, the two leading ones included, becomes blank, line break and two blanks, so
    // normalize() has to trim the front, join runs of mixed white space and lower the case.
    typed.replace(QLatin1Char(' '), QStringLiteral(" \n  "));
    EXPECT_EQ(RecoveryGateService::normalize(typed), m_words);
    const RecoveryCheckResult result = test::waitFor(gate().checkWords(typed));
    EXPECT_TRUE(std::holds_alternative<CheckVerified>(result));
    EXPECT_TRUE(m_verified->isVerified());
    // The verdict comes from the server: a successful check leaves its request as the last one in
    // the log.
    EXPECT_EQ(requests().back()["path"], "/auth/recovery/check");
}

TEST_F(RecoveryGateTest, ElevenWordsSendNothingAndOtherWordsAreWrong)
{
    const QStringList words = m_words.split(QLatin1Char(' '));
    // A wrong number of words is rejected locally as invalid, so it costs none of the server's
    // limited attempts.
    EXPECT_TRUE(
        std::holds_alternative<CheckWordsInvalid>(test::waitFor(gate().checkWords(words.mid(0, 11).join(' ')))));
    EXPECT_TRUE(requests().empty());
    const QString others = m_account.kms.generateRecoveryWords();
    // These words are well formed but belong to another key, which only the server can tell. They
    // count as wrong, not as invalid, and leave the verified mark unset.
    EXPECT_TRUE(std::holds_alternative<CheckWordsWrong>(test::waitFor(gate().checkWords(others))));
    EXPECT_FALSE(m_verified->isVerified());
}

TEST_F(RecoveryGateTest, ALockedCheckCarriesTheServersWaitingTime)
{
    // The fault answers one check; the checks further down reach the real server.
    m_server.fault({{"path", "/auth/recovery/check"}},
                   {{"respond", {{"status", 429}, {"headers", {{"Retry-After", "90"}}}, {"body", {{"detail", "x"}}}}}});
    const RecoveryCheckResult result = test::waitFor(gate().checkWords(m_words));
    ASSERT_TRUE(std::holds_alternative<CheckLocked>(result));
    const auto waiting = std::get<CheckLocked>(result).waitingTime;
    EXPECT_EQ(waiting, std::optional<Instant::Duration>(std::chrono::seconds(90)));
    // 90 seconds are one and a half minutes, and the text rounds up to 2.
    EXPECT_EQ(RecoveryGateService::recoveryLockText(waiting),
              QStringLiteral("Zu viele Versuche – bitte warte noch 2 Minuten."));

    // The real server locks after five wrong checks, for the rest of its window.
    const QString others = m_account.kms.generateRecoveryWords();
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(std::holds_alternative<CheckWordsWrong>(test::waitFor(gate().checkWords(others)))) << i;
    }
    // The fifth wrong check is still answered as wrong. The lock shows on the sixth, and there
    // even the right words are refused.
    const RecoveryCheckResult locked = test::waitFor(gate().checkWords(m_words));
    ASSERT_TRUE(std::holds_alternative<CheckLocked>(locked));
    // What is left of the server's 15 minutes: a slow machine may have used a second of them.
    const auto left = std::get<CheckLocked>(locked).waitingTime;
    ASSERT_TRUE(left.has_value());
    EXPECT_LE(*left, Instant::Duration(std::chrono::seconds(900)));
    EXPECT_GE(*left, Instant::Duration(std::chrono::seconds(890)));
}

TEST(RecoveryLockTextTest, WaitingTimesRoundUpToSecondsThenMinutes)
{
    using std::chrono::microseconds;
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    // Waiting times are first rounded up to whole seconds, then from 60 seconds on to whole
    // minutes. So 400 µs gives 1 second, 59.2 s becomes 60 and reads as one minute, and 61 s reads
    // as 2 minutes. An absent, zero or negative time gives the text without a number.
    const struct
    {
        std::optional<Instant::Duration> waiting;
        const char* text;
    } cases[] = {
        {std::nullopt, "Zu viele Versuche – bitte warte einen Moment und versuche es dann erneut."},
        {seconds(0), "Zu viele Versuche – bitte warte einen Moment und versuche es dann erneut."},
        {seconds(-5), "Zu viele Versuche – bitte warte einen Moment und versuche es dann erneut."},
        {microseconds(400), "Zu viele Versuche – bitte warte noch 1 Sekunden."},
        {seconds(30), "Zu viele Versuche – bitte warte noch 30 Sekunden."},
        {milliseconds(59200), "Zu viele Versuche – bitte warte noch eine Minute."},
        {seconds(60), "Zu viele Versuche – bitte warte noch eine Minute."},
        {seconds(61), "Zu viele Versuche – bitte warte noch 2 Minuten."},
        {seconds(900), "Zu viele Versuche – bitte warte noch 15 Minuten."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecoveryGateService::recoveryLockText(c.waiting).toStdString(), c.text);
    }
}

TEST_F(RecoveryGateTest, ThePasswordIsConfirmedWithTheAccountsSalt)
{
    EXPECT_TRUE(std::holds_alternative<PasswordOk>(test::waitFor(gate().confirmPassword(kGatePassword))));
    EXPECT_TRUE(std::holds_alternative<PasswordWrong>(test::waitFor(gate().confirmPassword(QStringLiteral("falsch")))));
    // Without the stored e-mail even the right password cannot be checked, which is reported as a
    // failure with a hint and not as a wrong password.
    test::waitFor(m_prefs->remove(PrefKeys::lastLoggedInUser));
    const PasswordCheckResult unknown = test::waitFor(gate().confirmPassword(kGatePassword));
    ASSERT_TRUE(std::holds_alternative<PasswordCheckFailed>(unknown));
    EXPECT_EQ(std::get<PasswordCheckFailed>(unknown).message,
              QStringLiteral("Konto-E-Mail unbekannt – bitte einmal ab- und wieder anmelden."));
}

TEST_F(RecoveryGateTest, ARefusedRotationKeepsTheOldWordsAndADoneOneReplacesThem)
{
    // Generating words changes nothing on the account; they take effect only when
    // confirmRotation() succeeds.
    const QString newWords = gate().generateNewWords();
    EXPECT_TRUE(std::holds_alternative<RotationWrongPassword>(
        test::waitFor(gate().confirmRotation(newWords, QStringLiteral("falsch")))));
    // After the refusal both sets are tried, to show that the server still holds the old one. The
    // test makes two wrong word checks in all, below the five that lock.
    EXPECT_TRUE(std::holds_alternative<CheckVerified>(test::waitFor(gate().checkWords(m_words))));
    EXPECT_TRUE(std::holds_alternative<CheckWordsWrong>(test::waitFor(gate().checkWords(newWords))));

    // The faulted answer has no body, so the message is built from the Retry-After header alone,
    // followed by the assurance that the old words stay valid.
    m_server.fault({{"path", "/auth/recovery/rotate"}},
                   {{"respond", {{"status", 429}, {"headers", {{"Retry-After", "30"}}}}}});
    const RecoveryRotationResult locked = test::waitFor(gate().confirmRotation(newWords, kGatePassword));
    ASSERT_TRUE(std::holds_alternative<RotationFailed>(locked));
    EXPECT_EQ(
        std::get<RotationFailed>(locked).message,
        QStringLiteral("Zu viele Versuche – bitte warte noch 30 Sekunden. Die neuen Wörter gelten noch nicht, die "
                       "bisherigen bleiben gültig."));

    EXPECT_TRUE(std::holds_alternative<RotationDone>(test::waitFor(gate().confirmRotation(newWords, kGatePassword))));
    EXPECT_TRUE(std::holds_alternative<CheckWordsWrong>(test::waitFor(gate().checkWords(m_words))));
    EXPECT_TRUE(std::holds_alternative<CheckVerified>(test::waitFor(gate().checkWords(newWords))));
    // The new wrapping opens the same data key with the new words.
    const auto verified = test::waitFor(
        AuthApi(m_account.client)
            .recoveryVerify(kGateEmail, test::waitFor(m_account.kms.deriveRecoveryKeys(newWords)).authKey));
    // Stops here if the server refused the new auth key, since the result is dereferenced below.
    ASSERT_TRUE(verified);
    const RecoveryKeys fresh = test::waitFor(m_account.kms.deriveRecoveryKeys(newWords));
    // Getting m_dek back shows that a rotation only wraps the existing data key anew. Data
    // encrypted under it stays readable.
    EXPECT_EQ(
        m_account.kms.decryptDEK(QString::fromStdString((*verified)["encrypted_dek_recovery"]), fresh.encryptionKey),
        m_dek);
}

}  // namespace
}  // namespace sorvantik
