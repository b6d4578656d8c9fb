/*
 * Checks the rules behind the account screens as plain functions, without QML, containers or a
 * server. Inputs go in as values and the message to show comes out as an optional, where no value
 * means that nothing is wrong or nothing is to be said. The input tables contain entries that
 * break several rules at once, which fixes the order of the checks and so the message the user
 * sees first.
 */
#include "app/core/auth/recovery_gate_service.h"
#include "app/features/account/change_password_dialog.h"
#include "app/features/account/crypto_bootstrap_model.h"
#include "app/features/account/login_screen_model.h"
#include "app/features/account/recovery/password_recovery_model.h"
#include "app/features/account/recovery/recovery_check_model.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The reason comes from the login location. It selects the notice and, separately, whether the
// notice counts as a revocation: "signed_out" and "expired" have a text but are none.
TEST(LoginScreenRulesTest, EachReasonHasItsNoticeAndBox)
{
    struct Case
    {
        QString reason;
        // No value for an unknown or empty reason: the login screen then has no notice to show,
        // rather than a general one.
        std::optional<QString> notice;
        bool revocation;
    };
    const Case cases[] = {
        {QStringLiteral("signed_out"),
         QStringLiteral("Du hast dich von diesem Gerät abgemeldet. Deine Daten bleiben auf dem Server und werden beim "
                        "nächsten Login geladen."),
         false},
        {QStringLiteral("revoked_device"),
         QStringLiteral("Dieses Gerät wurde über die Kontoverwaltung abgemeldet. Deine Daten bleiben erhalten – melde "
                        "dich einfach neu an."),
         true},
        {QStringLiteral("revoked_all"),
         QStringLiteral("Es wurden alle Geräte dieses Kontos abgemeldet („Auf allen Geräten abmelden\" in der "
                        "Kontoverwaltung). Bitte melde dich neu an – deine Daten bleiben erhalten."),
         true},
        {QStringLiteral("credentials"),
         QStringLiteral("Das Passwort dieses Kontos wurde geändert oder zurückgesetzt. Bitte melde dich mit dem "
                        "aktuellen Passwort neu an – deine Daten bleiben erhalten."),
         true},
        {QStringLiteral("revoked"),
         QStringLiteral("Die Anmeldung dieses Geräts wurde beendet – über die Kontoverwaltung oder durch eine "
                        "Passwortänderung. Bitte melde dich neu an. Deine Daten bleiben auf diesem Gerät erhalten."),
         true},
        {QStringLiteral("expired"), QStringLiteral("Deine Sitzung ist abgelaufen – bitte melde dich neu an."), false},
        {QStringLiteral("irgendwas"), std::nullopt, false},
        {QString(), std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        EXPECT_EQ(loginReasonText(c.reason), c.notice);
        EXPECT_EQ(isRevocationReason(c.reason), c.revocation);
    }
    // The closing quote of the revoked_all notice is a plain one.
    EXPECT_TRUE(loginReasonText(QStringLiteral("revoked_all"))->contains(QStringLiteral("abmelden\" in")));
    // The result of a login alone decides where it leads; an account whose keys are still pending
    // goes to their setup first.
    EXPECT_EQ(locationAfterLogin(LoginResult::successNeedsOnboarding), QStringLiteral("/onboarding"));
    EXPECT_EQ(locationAfterLogin(LoginResult::successExistingUser), QStringLiteral("/dashboard"));
    EXPECT_EQ(locationAfterLogin(LoginResult::cryptoPending), QStringLiteral("/crypto-bootstrap"));
}

// The order is: a missing field, the number of words, the password's length, then the repeat.
TEST(PasswordRecoveryRulesTest, ChecksRunInOrderOnTheNormalisedWords)
{
    const QString twelve = QStringLiteral("eins zwei drei vier fünf sechs sieben acht neun zehn elf zwölf");
    // Runs of blanks, tabs and line breaks become one blank, the ends are trimmed and capitals
    // lowered, umlauts included: "zwei\tdrei\n vier" gives "zwei drei vier" and "ZWÖLF" gives
    // "zwölf".
    EXPECT_EQ(
        RecoveryGateService::normalize(QStringLiteral("  EINS zwei\tdrei\n vier  fünf sechs sieben acht neun zehn elf "
                                                      "ZWÖLF \n")),
        twelve);
    const QString missing = QStringLiteral("Bitte E-Mail, Wiederherstellungs-Schlüssel und neues Passwort eingeben.");
    const QString count = QStringLiteral("Der Wiederherstellungs-Schlüssel besteht aus genau 12 Wörtern.");
    const QString length = QStringLiteral("Das neue Passwort muss mindestens 8 Zeichen haben.");
    const QString differ = QStringLiteral("Die Passwörter stimmen nicht überein.");
    // Both ends of the range count, so sections 0 to 10 are the first eleven words.
    const QString eleven = RecoveryGateService::normalize(twelve.section(QLatin1Char(' '), 0, 10));
    const QString thirteen = twelve + QStringLiteral(" dreizehn");
    struct Case
    {
        const char* name;
        QString email;
        QString words;
        QString password;
        QString repeat;
        std::optional<QString> error;
    };
    // "no words" also has a differing repeat, and "eleven words" also a password of four
    // characters; the earlier rule gives the message. Passwords are not trimmed: "1234567 "
    // differs from "12345678" although both have eight characters, and " 1234 6 " passes with
    // eight where its trimmed form would have six.
    const Case cases[] = {
        {"no e-mail", QString(), twelve, QStringLiteral("12345678"), QStringLiteral("12345678"), missing},
        {"no words", QStringLiteral("a@b.de"), QString(), QStringLiteral("12345678"), QStringLiteral("x"), missing},
        {"no password", QStringLiteral("a@b.de"), twelve, QString(), QString(), missing},
        {"eleven words before the short password", QStringLiteral("a@b.de"), eleven, QStringLiteral("kurz"),
         QStringLiteral("anders"), count},
        {"thirteen words before the differing repeat", QStringLiteral("a@b.de"), thirteen, QStringLiteral("12345678"),
         QStringLiteral("87654321"), count},
        {"seven characters", QStringLiteral("a@b.de"), twelve, QStringLiteral("1234567"), QStringLiteral("1234567"),
         length},
        {"differing repeat", QStringLiteral("a@b.de"), twelve, QStringLiteral("12345678"), QStringLiteral("1234567 "),
         differ},
        {"eight characters with blanks", QStringLiteral("a@b.de"), twelve, QStringLiteral(" 1234 6 "),
         QStringLiteral(" 1234 6 "), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recoveryInputError(c.email, c.words, c.password, c.repeat), c.error);
    }
}

// Empty fields come first, then the length of the new password; the repeat and the comparison with
// the current one follow.
TEST(ChangePasswordRulesTest, ChecksRunInOrderWithoutTrimming)
{
    const QString all = QStringLiteral("Bitte alle Felder ausfüllen.");
    const QString length = QStringLiteral("Das neue Passwort muss mindestens 8 Zeichen haben.");
    const QString differ = QStringLiteral("Die neuen Passwörter stimmen nicht überein.");
    const QString same = QStringLiteral("Das neue Passwort muss sich vom aktuellen unterscheiden.");
    // Eight blanks are neither empty nor too short, so they are accepted as a new password.
    // Trimming would turn them into an empty field.
    const QString blanks(8, QLatin1Char(' '));
    struct Case
    {
        const char* name;
        QString current;
        QString next;
        QString repeat;
        std::optional<QString> error;
    };
    // The current password may be shorter than eight characters, as "alt" is: the length rule is
    // for the new one, since an old password has to remain usable for the change. With "kurz" in
    // all three fields the length is reported, not the sameness.
    const Case cases[] = {
        {"empty repeat", QStringLiteral("alt"), QStringLiteral("neues Passwort"), QString(), all},
        {"short new password", QStringLiteral("alt"), QStringLiteral("kurz"), QStringLiteral("anders"), length},
        {"differing repeat", QStringLiteral("alt"), QStringLiteral("neues Passwort"), QStringLiteral("neues Passwort "),
         differ},
        {"same short text everywhere: the length first", QStringLiteral("kurz"), QStringLiteral("kurz"),
         QStringLiteral("kurz"), length},
        {"same long text everywhere", QStringLiteral("lang genug"), QStringLiteral("lang genug"),
         QStringLiteral("lang genug"), same},
        {"eight blanks", QStringLiteral("alt"), blanks, blanks, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(changePasswordInputError(c.current, c.next, c.repeat), c.error);
    }
}

// Stricter than the recovery check: inside the phrase a second blank or a capital letter is a
// mismatch, and just the white space at the ends is dropped.
TEST(CryptoBootstrapRulesTest, TheWordsMustBeTypedExactlyButForTheEnds)
{
    const QString words = QStringLiteral("apfel birne kirsche dattel eiche fichte gras hafer ingwer jasmin kiwi linde");
    EXPECT_TRUE(wordsConfirmed(words, words));
    EXPECT_TRUE(wordsConfirmed(QStringLiteral("  \n") + words + QStringLiteral(" \n"), words));
    // replace() changes the string it is called on, so it works on a copy and the expected words
    // stay as they are.
    EXPECT_FALSE(
        wordsConfirmed(QString(words).replace(QStringLiteral("apfel birne"), QStringLiteral("apfel  birne")), words));
    EXPECT_FALSE(wordsConfirmed(QString(words).replace(QStringLiteral("apfel"), QStringLiteral("Apfel")), words));
    // Equal but empty is still no confirmation; otherwise an empty field would confirm words that
    // have not been created yet.
    EXPECT_FALSE(wordsConfirmed(QString(), QString()));
}

// Malformed words and well-formed words of another account get different texts, so the user knows
// whether to look at the spelling or at the order.
TEST(RecoveryCheckRulesTest, EachResultHasItsText)
{
    EXPECT_EQ(recoveryCheckError(CheckVerified{}), std::nullopt);
    EXPECT_EQ(recoveryCheckError(CheckWordsInvalid{}),
              QStringLiteral("Das ist keine gültige 12-Wort-Folge – prüfe Schreibweise und Anzahl."));
    EXPECT_EQ(recoveryCheckError(CheckWordsWrong{}),
              QStringLiteral("Die Wörter stimmen nicht mit deinem Konto überein – prüfe die Reihenfolge."));
    // Compared with the service's own text, so the wording of the lock has one source and may
    // change there without touching this test.
    EXPECT_EQ(recoveryCheckError(CheckLocked{std::chrono::minutes(5)}),
              RecoveryGateService::recoveryLockText(std::chrono::minutes(5)));
    // The failure brings its own text, which is passed on unchanged.
    EXPECT_EQ(recoveryCheckError(CheckFailed{QStringLiteral("Kein Netz.")}), QStringLiteral("Kein Netz."));
}

}  // namespace
}  // namespace sorvantik
