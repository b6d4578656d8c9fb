/*
 * Turns a password or the recovery words into an open session, and moves an open session's data
 * key to a new password. Deriving from a password gives an auth key, which goes to the server, and
 * a KEK, which stays in the process and wraps or unwraps the data key. A sign-in fetches the salt,
 * derives, authenticates, unwraps the data key and hands it to the session establishment; recovery
 * resets the password first and then runs that same sign-in. Failures with a text for the user
 * leave as AuthMessage, others pass through for the caller to translate.
 */
#include "app/core/auth/sign_in/auth_service.h"

#include "app/core/auth/sign_in/crypto_bootstrap_service.h"
#include "app/core/auth/sign_in/initial_sync.h"
#include "app/core/network/auth_api.h"
#include "app/core/network/no_answer.h"
#include "app/core/network/tls_ahead.h"
#include "app/core/prefs/app_prefs.h"
#include "app/core/providers/core_providers.h"
#include "app/core/security/key_wiper.h"
#include "app/core/session/auth_message.h"
#include "app/core/session/session_controller.h"
#include "app/core/session/session_establishment_service.h"
#include "app/core/teardown/session_teardown.h"
#include "packages/injection/container.h"
#include "packages/observability/app_logger.h"
#include "sorvantik/sign_in_config.h"

#include <QCoroTimer>

#include <nlohmann/json.hpp>

#include <chrono>

namespace sorvantik {

namespace {

using Json = nlohmann::ordered_json;

// Login shows this when the salt request brings no body at all; changePassword also when the body
// holds no usable salt.
const QString kConnectionFailed =
    QStringLiteral("Verbindung zum Server fehlgeschlagen. Bitte Internetverbindung prüfen.");

// The setter may be empty: recoverWithMnemonic passes `{}` to login, and calling an empty
// std::function would throw std::bad_function_call.
void report(const ProgressSetter& onProgress, const QString& text)
{
    if (onProgress) {
        onProgress(text);
    }
}

// A text member; none when absent or null; anything else is a broken answer.
std::optional<QString> optionalText(const Json& body, const char* key)
{
    const auto found = body.find(key);
    if (found == body.end() || found->is_null()) {
        return std::nullopt;
    }
    if (!found->is_string()) {
        // The text names the key and the JSON type: the number 5 under "encrypted_dek_password"
        // gives "encrypted_dek_password ist kein Text (number)".
        throw FormatException(QStringLiteral("%1 ist kein Text (%2)")
                                  .arg(QString::fromLatin1(key), QString::fromLatin1(found->type_name())));
    }
    return QString::fromStdString(found->get<std::string>());
}

// The salt of an answer to "/auth/salts"; none when the body has none.
std::optional<QString> saltOf(const std::optional<Json>& body)
{
    if (!body) {
        return std::nullopt;
    }
    const auto found = body->find("salt");
    // More lenient than optionalText: a salt of the wrong type counts as missing instead of
    // throwing, so the caller picks the message.
    if (found == body->end() || !found->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(found->get<std::string>());
}

// The one turn of the event loop that lets a progress text reach the screen before a
// derivation keeps the worker busy.
QCoro::Task<void> yieldTurn()
{
    auto sleeping = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(sleeping);
}

// The local database opens (its file judged whole, its schema checked) on its own worker while the
// sign-in is typed, or at the latest while the server is asked and the keys are derived: the
// session's first statement would otherwise wait for that. A failure here is met again, and
// handled, by that first statement.
QCoro::Task<void> openDatabaseAhead(std::shared_ptr<AppDatabase> database)
{
    // Callers drop the returned task, so an exception leaving here would reach nobody. The
    // by-value shared_ptr keeps the database alive in the coroutine frame until the opening ends.
    try {
        auto opening = database->ensureOpen();
        co_await std::move(opening);
    } catch (...) {
        AppLogger::debug(QStringLiteral("Anmelden: Die Datenbank öffnet erst mit der Sitzung"), LogArea::auth);
    }
}

}  // namespace

AuthService::AuthService(AuthServicePorts ports)
    : m_ports(std::move(ports))
{
}

// Optional for the caller: nothing is awaited or returned, and login starts the database opening
// itself without asking whether this ran.
void AuthService::prepareSignIn()
{
    openDatabaseAhead(m_ports.database);
    prepareTlsAhead();
    m_ports.keys->prepareDerivation();
}

QCoro::Task<LoginResult> AuthService::login(QString email, QString password, ExpectedAccount expected,
                                            ProgressSetter onProgress, SessionSource source)
{
    // Keeps the service alive across the suspensions below, since `ports` refers into this object.
    // The instance must be owned by a shared_ptr, otherwise shared_from_this throws.
    const auto self = shared_from_this();
    const AuthServicePorts& ports = m_ports;
    // Outer spaces and capitals drop out once, so the salt request, the login and the
    // establishment all get the same spelling.
    const QString address = email.trimmed().toLower();
    const auto authApi = ports.authApi;
    const auto keys = ports.keys;

    report(onProgress, QStringLiteral("Verbindung wird hergestellt…"));
    // A QCoro task starts running when called, not when awaited, which lets the request and the
    // database opening overlap.
    auto fetching = authApi->getSalts(address);
    // Runs on by itself, once the request is on its way; nobody waits for it here.
    openDatabaseAhead(ports.database);
    const std::optional<Json> salts = co_await std::move(fetching);
    if (!salts) {
        throw AuthMessage(kConnectionFailed);
    }
    const std::optional<QString> salt = saltOf(salts);
    // Kept apart from the missing body above: here the server did answer, so the user is sent to
    // support instead of being told to check the connection.
    if (!salt) {
        throw AuthMessage(QStringLiteral("Dieses Konto ist nicht vollständig eingerichtet. Bitte melde dich unter ")
                          + QString::fromUtf8(signinconfig::kSupportEmail) + QStringLiteral("."));
    }

    report(onProgress, QStringLiteral("Schlüssel werden abgeleitet…"));
    auto yielding = yieldTurn();
    co_await std::move(yielding);
    auto deriving = keys->deriveLoginKeys(password, *salt);
    LoginKeys login = co_await std::move(deriving);
    // Holds a pointer into `login`, so it has to be declared after it: locals are destroyed in
    // reverse order, and the keys must outlive the wiper.
    KeyWiper wiper{&login.kek};

    report(onProgress, QStringLiteral("Authentifizierung läuft…"));
    const QString clientId = ports.clientId();
    auto signingIn = authApi->login(address, login.authKey, clientId);
    const std::optional<Json> answer = co_await std::move(signingIn);
    // An empty answer means refused credentials here, whereas an empty answer to the salt request
    // is taken for a lost connection.
    if (!answer) {
        throw AuthMessage(QStringLiteral("Falsche E-Mail oder falsches Passwort."));
    }
    const auto tokenField = answer->find("access_token");
    if (tokenField == answer->end() || !tokenField->is_string()) {
        throw AuthMessage(QStringLiteral("Der Server lieferte kein Zugangs-Token."));
    }
    const QString token = QString::fromStdString(tokenField->get<std::string>());

    // Absent and null both mean an account without keys. A value of another type throws, so a
    // broken answer does not start a new key set-up.
    const std::optional<QString> wrapped = optionalText(*answer, "encrypted_dek_password");
    if (!wrapped) {
        // The account has no keys yet: the first key set-up follows with this password's KEK.
        auto settling = ports.establishment->adoptIdentity(token, address, expected);
        co_await std::move(settling);
        auto adopting = ports.teardown->adoptToken(token);
        co_await std::move(adopting);
        // Comes after both awaits, so a failure in either leaves no set-up begun. The service
        // takes its own copy of the KEK, which outlasts this function's.
        ports.cryptoBootstrap->begin(login.kek);
        // No session is open at this point; the set-up's finalize opens it after the recovery
        // words are confirmed.
        co_return LoginResult::cryptoPending;
    }

    auto key = std::make_shared<const SecretBytes>(keys->decryptDEK(*wrapped, login.kek));
    // The KEK has done its work once the data key is unwrapped, so it does not stay in memory
    // through the establishment and the synchronisation.
    wiper.wipeNow();

    report(onProgress, QStringLiteral("Anmeldung wird abgeschlossen…"));
    auto establishing = ports.establishment->establish(token, std::move(key), source, address, expected);
    const EstablishedSession session = co_await std::move(establishing);

    report(onProgress, QStringLiteral("Daten werden synchronisiert…"));
    auto syncing = runInitialSync(session.container, QStringLiteral("Initialer Sync fehlgeschlagen (offline?)"));
    co_await std::move(syncing);

    // Makes up for a check value that is not stored yet, for instance because the write in the key
    // set-up's finalize failed. A failure here is only logged, as the session is already open.
    if (!session.status.encryptionCheck) {
        try {
            auto writing = CryptoBootstrapService::writeEncryptionCanary(session.container);
            co_await std::move(writing);
        } catch (...) {
            AppLogger::warn(QStringLiteral("Canary-Nachanlage fehlgeschlagen"), LogArea::auth,
                            std::current_exception());
        }
    }

    co_return session.status.hasCompletedOnboarding ? LoginResult::successExistingUser
                                                    : LoginResult::successNeedsOnboarding;
}

// The data key stays the same and only its wrapping changes: the server releases it wrapped under
// the recovery key, it is unwrapped here, wrapped again under the new password's KEK and sent back
// with the new salt and auth key.
QCoro::Task<LoginResult> AuthService::recoverWithMnemonic(QString email, QString words, QString newPassword)
{
    const auto self = shared_from_this();
    const QString address = email.trimmed().toLower();
    // Read before the first await, so the closing login gets the user id as it stood when the
    // recovery began.
    const ExpectedAccount expected = UnchangedAccount{m_ports.prefs->read(PrefKeys::lastLoggedInUserId)};
    const auto authApi = m_ports.authApi;
    const auto keys = m_ports.keys;

    auto derivingRecovery = keys->deriveRecoveryKeys(words);
    RecoveryKeys recovery = co_await std::move(derivingRecovery);
    // Declared empty ahead of the wiper so that one wiper covers both buffers; it is filled only
    // after the server has verified the words.
    QByteArray dek;
    KeyWiper wiper{&recovery.encryptionKey, &dek};

    auto verifying = authApi->recoveryVerify(address, recovery.authKey);
    const std::optional<Json> verified = co_await std::move(verifying);
    if (!verified) {
        throw AuthMessage(
            QStringLiteral("Wiederherstellung fehlgeschlagen: E-Mail oder Schlüssel falsch (oder temporär gesperrt)."));
    }
    const auto tokenField = verified->find("recovery_token");
    if (tokenField == verified->end() || !tokenField->is_string()) {
        // Not an AuthMessage, so AuthController::userText logs it and shows the fallback text.
        throw FormatException(QStringLiteral("recovery_token fehlt oder ist kein Text"));
    }
    const QString recoveryToken = QString::fromStdString(tokenField->get<std::string>());
    const std::optional<QString> wrapped = optionalText(*verified, "encrypted_dek_recovery");
    if (!wrapped) {
        throw AuthMessage(QStringLiteral("Server lieferte keinen Recovery-Schlüssel (Account beschädigt?)."));
    }
    dek = keys->decryptDEK(*wrapped, recovery.encryptionKey);

    const QString salt = keys->generateSalt();
    auto derivingLogin = keys->deriveLoginKeys(newPassword, salt);
    LoginKeys fresh = co_await std::move(derivingLogin);
    KeyWiper freshWiper{&fresh.kek};
    const QString rewrapped = keys->encryptDEK(dek, fresh.kek);
    // The reset needs just the wrapped key, the salt and the auth key, so the plain data key and
    // both wrapping keys go before the request.
    wiper.wipeNow();
    freshWiper.wipeNow();

    auto resetting = authApi->recoveryReset(recoveryToken, salt, fresh.authKey, rewrapped);
    const bool reset = co_await std::move(resetting);
    if (!reset) {
        throw AuthMessage(QStringLiteral("Passwort-Reset fehlgeschlagen. Bitte erneut versuchen."));
    }

    try {
        auto signingIn = login(address, newPassword, expected, {}, SessionSource::recovery);
        // The await has to sit inside the try, because the login's exception surfaces there. By
        // now the reset has taken effect, so a changed account is reported as a successful reset
        // with a sign-in still to do; other failures pass unchanged.
        co_return co_await std::move(signingIn);
    } catch (const AccountChangedException&) {
        throw AuthMessage(QStringLiteral("Passwort zurückgesetzt. Bitte mit dem neuen Passwort anmelden."));
    }
}

// The data key comes from the open session, not from the server. The current password is therefore
// not needed to unwrap anything; it is proven to the server through its auth key.
QCoro::Task<void> AuthService::changePassword(QString currentPassword, QString newPassword, ProgressSetter onProgress)
{
    const auto self = shared_from_this();
    const std::optional<QString> email = m_ports.prefs->read(PrefKeys::lastLoggedInUser);
    if (!email) {
        throw AuthMessage(QStringLiteral("Keine angemeldete Sitzung gefunden. Bitte neu einloggen."));
    }
    SessionKey sessionKey;
    if (const SessionContainer session = m_ports.sessions->state()) {
        try {
            sessionKey = session->read(dekProvider);
        } catch (const std::exception&) {
            // An unreadable key is treated like a missing session, so both end in the same message
            // below.
            sessionKey.reset();
        }
    }
    if (!sessionKey || sessionKey->isEmpty()) {
        throw AuthMessage(QStringLiteral("Kein Tresor-Schlüssel in dieser Sitzung. Bitte neu einloggen."));
    }
    const auto authApi = m_ports.authApi;
    const auto keys = m_ports.keys;

    report(onProgress, QStringLiteral("Verbindung wird hergestellt…"));
    auto fetching = authApi->getSalts(*email);
    const std::optional<Json> salts = co_await std::move(fetching);
    const std::optional<QString> currentSalt = saltOf(salts);
    if (!currentSalt) {
        throw AuthMessage(kConnectionFailed);
    }

    report(onProgress, QStringLiteral("Aktuelles Passwort wird geprüft…"));
    auto yielding = yieldTurn();
    co_await std::move(yielding);
    auto derivingCurrent = keys->deriveLoginKeys(currentPassword, *currentSalt);
    LoginKeys current = co_await std::move(derivingCurrent);
    // The derivation yields this KEK along with the auth key; nothing here uses it, it only has to
    // be wiped.
    KeyWiper wiper{&current.kek};

    report(onProgress, QStringLiteral("Neue Schlüssel werden abgeleitet…"));
    const QString newSalt = keys->generateSalt();
    auto derivingNew = keys->deriveLoginKeys(newPassword, newSalt);
    LoginKeys next = co_await std::move(derivingNew);
    KeyWiper nextWiper{&next.kek};
    const QString rewrapped = keys->encryptDEK(sessionKey->bytes(), next.kek);
    nextWiper.wipeNow();

    report(onProgress, QStringLiteral("Passwort wird geändert…"));
    std::exception_ptr failure;
    bool refused = false;
    try {
        auto changing = authApi->changePassword(current.authKey, newSalt, next.authKey, rewrapped);
        const bool changed = co_await std::move(changing);
        if (changed) {
            co_return;
        }
        refused = true;
    } catch (...) {
        // C++ forbids co_await inside a catch handler, so the exception is kept and the salt
        // request follows after the block.
        failure = std::current_exception();
    }

    // The answer went missing, was unexpected, or refused the current password: the salt tells
    // whether the change took effect. Qt sends a request again when its connection closed without
    // an answer, so a refusal may answer the second copy of a change that the first one made.
    std::optional<QString> probed;
    try {
        auto probing = authApi->getSalts(*email);
        const std::optional<Json> again = co_await std::move(probing);
        probed = saltOf(again);
    } catch (...) {
        // `probed` stays empty, which equals no salt: the change then counts neither as made nor
        // as ruled out.
        AppLogger::warn(QStringLiteral("Passwort-Wechsel: Salz-Probe gescheitert"), LogArea::auth,
                        std::current_exception());
    }
    // The new salt was generated for this call, so getting it back shows that the change was
    // stored. With old salt A and new salt B, B means success; A after a refusal means a wrong
    // password.
    if (probed == newSalt) {
        co_return;
    }
    // Must come before the rethrow: after a refusal `failure` is null, and std::rethrow_exception
    // requires a non-null pointer.
    if (refused) {
        throw AuthMessage(QStringLiteral("Das aktuelle Passwort ist falsch."));
    }
    // The original error is passed on only if the probe returned a salt and the server had
    // answered the change. Without an answer the old salt settles nothing, as the request could
    // still take effect after the probe.
    if (probed && !noAnswerReached(failure)) {
        std::rethrow_exception(failure);
    }
    AppLogger::warn(QStringLiteral("Passwort-Wechsel: Ausgang unklar"), LogArea::auth, failure);
    throw AuthMessage(QStringLiteral("Ob das neue Passwort gilt, ließ sich nicht prüfen."));
}

}  // namespace sorvantik
