/*
 * Checks recovery words and passwords with the server by way of locally derived auth keys, and
 * replaces the recovery words. Both password paths go through passwordAuthKey(), which needs the
 * stored e-mail and the server's salt before it can derive anything. The rotation wraps the
 * session's data key with a key made from the new words and sends that along with their auth key.
 * A matching word check and a completed rotation both mark the words as verified.
 */
#include "app/core/auth/recovery_gate_service.h"

#include "app/core/network/failures/api_exception.h"
#include "app/core/network/failures/recovery_locked_exception.h"
#include "app/core/security/bip39_word_list.h"
#include "packages/crypto/secure_memory.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace sorvantik {

RecoveryGateService::RecoveryGateService(std::shared_ptr<AuthApi> authApi, std::shared_ptr<IKeyManagementService> keys,
                                         std::shared_ptr<AppPrefs> prefs,
                                         std::shared_ptr<RecoveryVerifiedStore> verified,
                                         std::function<std::shared_ptr<const SecretBytes>()> dek)
    : m_authApi(std::move(authApi))
    , m_keys(std::move(keys))
    , m_prefs(std::move(prefs))
    , m_verified(std::move(verified))
    , m_dek(std::move(dek))
{
}

QString RecoveryGateService::normalize(const QString& words)
{
    static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
    // "  Abc   DEF " becomes "abc def"; tabs and line breaks count as blanks too.
    return words.trimmed().toLower().split(kBlanks, Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

QCoro::Task<RecoveryCheckResult> RecoveryGateService::checkWords(QString words)
{
    const QString phrase = normalize(words);
    // Stops before a key is derived or a request sent, so a typing error does not use up one of
    // the server's limited attempts.
    if (!Bip39WordList::isValidPhrase(phrase)) {
        co_return CheckWordsInvalid{};
    }
    auto deriving = m_keys->deriveRecoveryKeys(phrase);
    RecoveryKeys keys = co_await std::move(deriving);
    // The check needs only the auth key, so the encryption key is dealt with before the request
    // suspends the coroutine.
    secureWipeIfSole(keys.encryptionKey);
    bool matches = false;
    try {
        auto checking = m_authApi->recoveryCheck(keys.authKey);
        matches = co_await std::move(checking);
    } catch (const RecoveryLockedException& locked) {
        co_return CheckLocked{locked.retryAfter()};
    } catch (const ApiException& failure) {
        co_return CheckFailed{failure.message()};
    }
    if (!matches) {
        co_return CheckWordsWrong{};
    }
    // Outside the try block, so an error while storing reaches the caller and is not reported as a
    // failed check.
    auto storing = m_verified->setVerified();
    co_await std::move(storing);
    co_return CheckVerified{};
}

QCoro::Task<RecoveryGateService::PasswordKey> RecoveryGateService::passwordAuthKey(QString password)
{
    const QString email = m_prefs->read(PrefKeys::lastLoggedInUser).value_or(QString());
    if (email.isEmpty()) {
        co_return PasswordKey{std::nullopt,
                              QStringLiteral("Konto-E-Mail unbekannt – bitte einmal ab- und wieder anmelden.")};
    }
    auto fetching = m_authApi->getSalts(email);
    const std::optional<nlohmann::ordered_json> salts = co_await std::move(fetching);
    // The order matters: on a const JSON object operator[] requires the key to exist, and reading
    // a non-string as std::string would throw further down.
    if (!salts || !salts->contains("salt") || !(*salts)["salt"].is_string()) {
        co_return PasswordKey{std::nullopt, QStringLiteral("Server nicht erreichbar – bitte erneut.")};
    }
    auto deriving =
        m_keys->deriveLoginKeys(std::move(password), QString::fromStdString((*salts)["salt"].get<std::string>()));
    LoginKeys keys = co_await std::move(deriving);
    secureWipeIfSole(keys.kek);
    co_return PasswordKey{keys.authKey, QString()};
}

QCoro::Task<PasswordCheckResult> RecoveryGateService::confirmPassword(QString password)
{
    auto deriving = passwordAuthKey(std::move(password));
    const PasswordKey key = co_await std::move(deriving);
    // An absent auth key means a missing e-mail or salt, so no password was tested and the answer
    // is a failure, not PasswordWrong.
    if (!key.authKey) {
        co_return PasswordCheckFailed{key.failure};
    }
    try {
        auto checking = m_authApi->reauthCheck(*key.authKey);
        const bool matches = co_await std::move(checking);
        if (matches) {
            co_return PasswordOk{};
        }
        co_return PasswordWrong{};
    } catch (const RecoveryLockedException& locked) {
        co_return PasswordLocked{locked.retryAfter()};
    } catch (const ApiException& failure) {
        co_return PasswordCheckFailed{failure.message()};
    }
}

QString RecoveryGateService::generateNewWords() const
{
    return m_keys->generateRecoveryWords();
}

QCoro::Task<RecoveryRotationResult> RecoveryGateService::confirmRotation(QString newWords, QString password)
{
    auto deriving = passwordAuthKey(std::move(password));
    const PasswordKey key = co_await std::move(deriving);
    if (!key.authKey) {
        co_return RotationFailed{key.failure};
    }
    // Normalised as in checkWords(), so the same words typed later with other spacing or capitals
    // yield the same phrase.
    auto derivingRecovery = m_keys->deriveRecoveryKeys(normalize(newWords));
    RecoveryKeys recovery = co_await std::move(derivingRecovery);
    // The data key is fetched only now, after the password key exists; the temporary pointer holds
    // its bytes until encryptDEK() returns.
    const QString wrapped = m_keys->encryptDEK(m_dek()->bytes(), recovery.encryptionKey);
    secureWipeIfSole(recovery.encryptionKey);
    bool rotated = false;
    try {
        auto rotating = m_authApi->recoveryRotate(*key.authKey, wrapped, recovery.authKey);
        rotated = co_await std::move(rotating);
    } catch (const RecoveryLockedException& locked) {
        co_return RotationFailed{
            recoveryLockText(locked.retryAfter())
            + QStringLiteral(" Die neuen Wörter gelten noch nicht, die bisherigen bleiben gültig.")};
    } catch (const ApiException& failure) {
        co_return RotationFailed{failure.message()};
    }
    if (!rotated) {
        co_return RotationWrongPassword{};
    }
    // Reached only once the server has accepted the new words, so a refused rotation leaves the
    // verified mark as it was.
    auto storing = m_verified->setVerified();
    co_await std::move(storing);
    co_return RotationDone{};
}

QString RecoveryGateService::recoveryLockText(const std::optional<Instant::Duration>& waitingTime)
{
    // A wait of zero or less is treated like an unknown one, which avoids a text such as "noch 0
    // Sekunden".
    if (!waitingTime || waitingTime->count() <= 0) {
        return QStringLiteral("Zu viele Versuche – bitte warte einen Moment und versuche es dann erneut.");
    }
    const qint64 millis = std::chrono::duration_cast<std::chrono::milliseconds>(*waitingTime).count();
    // Rounds up so that the text never names too short a wait: 1500 ms gives 2499 / 1000 = 2
    // seconds. A positive wait under one millisecond is cast to 0 and counts as one second.
    const qint64 seconds = millis < 1 ? 1 : (millis + 999) / 1000;
    if (seconds < 60) {
        return QStringLiteral("Zu viele Versuche – bitte warte noch %1 Sekunden.").arg(seconds);
    }
    // Rounds up again: 60 seconds give 119 / 60 = 1, shown as "eine Minute", while 61 give 120 /
    // 60 = 2 minutes.
    const qint64 minutes = (seconds + 59) / 60;
    return QStringLiteral("Zu viele Versuche – bitte warte noch %1.")
        .arg(minutes == 1 ? QStringLiteral("eine Minute") : QStringLiteral("%1 Minuten").arg(minutes));
}

}  // namespace sorvantik
