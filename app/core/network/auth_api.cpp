/*
 * Turns sign-in, recovery, password and browser sign-in steps into requests to the account server
 * and their answers into results. Salts, login and the two recovery steps for a signed-out user go
 * out without a token; the others first get an Authorized from the client and send its headers.
 * Expected refusals come back as false or nullopt, other failures mostly as exceptions, and which
 * status means what differs between methods. The coroutines use m_client after suspending, so this
 * object must outlive its running calls.
 */
#include "app/core/network/auth_api.h"

#include "app/core/network/failures/api_exception.h"
#include "app/core/network/api_json.h"
#include "app/core/network/failures/crypto_bootstrap_conflict_exception.h"
#include "app/core/network/failures/recovery_locked_exception.h"
#include "app/core/network/failures/server_unavailable_exception.h"
#include "packages/observability/app_logger.h"

#include <QRegularExpression>
#include <QUuid>

#include <nlohmann/json.hpp>

namespace sorvantik {

namespace {

using Json = nlohmann::ordered_json;

// Below 500 and not 429: an answer the caller reads as "no"; 429 and 5xx: the server is not
// available.
std::optional<Json> bodyOrNone(const ApiResponse& response)
{
    // Only 200 is parsed, and a 200 without a JSON object throws FormatException instead of
    // reading as "no". A 401, but also a 204, gives nullopt.
    if (response.statusCode == 200) {
        return responseObject(response);
    }
    if (response.statusCode == 429 || response.statusCode >= 500) {
        throw ServerUnavailableException(response.statusCode);
    }
    return std::nullopt;
}

std::string utf8(const QString& text)
{
    // The JSON library expects UTF-8 in its strings, which is what toStdString gives.
    return text.toStdString();
}

}  // namespace

const QString AuthApi::kDeviceLabel = QStringLiteral("Linux (App)");

AuthApi::AuthApi(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<std::optional<Json>> AuthApi::getSalts(QString email)
{
    QUrlQuery query;
    // QUrlQuery leaves a plus sign as it is, and many servers read that as a space. Encoded
    // beforehand, a+b@c becomes a%2Bb%40c and keeps its plus.
    query.addQueryItem(QStringLiteral("email"), QString::fromLatin1(QUrl::toPercentEncoding(email)));
    auto sending = m_client->get(QStringLiteral("/auth/salts"), {{"Content-Type", "application/json"}}, query);
    const ApiResponse response = co_await std::move(sending);
    co_return bodyOrNone(response);
}

// Wrong credentials answered with 401 give nullopt. No Authorized takes part, so the sign-in port
// hears nothing of it.
QCoro::Task<std::optional<Json>> AuthApi::login(QString email, QString authKey, QString clientId)
{
    const FormFields form{{QStringLiteral("username"), email},
                          {QStringLiteral("password"), authKey},
                          {QStringLiteral("client_id"), clientId},
                          {QStringLiteral("device_label"), kDeviceLabel}};
    // No headers are given because post adds the form content type itself.
    auto sending = m_client->post(QStringLiteral("/auth/login"), {}, form);
    const ApiResponse response = co_await std::move(sending);
    co_return bodyOrNone(response);
}

QCoro::Task<void> AuthApi::logout()
{
    // Signing out on the server is best effort: a failed token read, a timeout or a lost
    // connection is logged and not passed on, so the caller can go on with its own sign-out.
    try {
        auto authorizing = m_client->authorizeIfPresent();
        const std::optional<Authorized> auth = co_await std::move(authorizing);
        if (!auth) {
            co_return;
        }
        // The shorter signOut deadline, 5 s by default against 15 s, limits how long an
        // unreachable server holds up the sign-out.
        auto sending =
            m_client->post(QStringLiteral("/auth/logout"), auth->headers(), {}, m_client->timeouts().signOut);
        // The answer is dropped unread, so a 401 counts as done and does not reach the sign-in
        // port.
        co_await std::move(sending);
    } catch (const std::exception&) {
        AppLogger::warn(QStringLiteral("Server-Logout nicht erreichbar (Token läuft regulär ab)"), LogArea::api,
                        std::current_exception());
    }
}

QCoro::Task<std::optional<Json>> AuthApi::recoveryVerify(QString email, QString recoveryAuthKey)
{
    const Json body = {{"email", utf8(email)}, {"recovery_auth_key", utf8(recoveryAuthKey)}};
    auto sending = m_client->post(QStringLiteral("/auth/recovery/verify"), {{"Content-Type", "application/json"}},
                                  jsonBytes(body));
    const ApiResponse response = co_await std::move(sending);
    // Unlike in getSalts and login, 429 and 5xx also give nullopt here and throw no
    // ServerUnavailableException.
    if (response.statusCode != 200) {
        co_return std::nullopt;
    }
    co_return responseObject(response);
}

// The recovery token travels in the body in place of a bearer header, so no stored sign-in is
// needed. Only 204 gives true; any other status, even 200, gives false.
QCoro::Task<bool> AuthApi::recoveryReset(QString recoveryToken, QString salt, QString authHash,
                                         QString encryptedDekPassword)
{
    const Json body = {{"recovery_token", utf8(recoveryToken)},
                       {"salt", utf8(salt)},
                       {"auth_hash", utf8(authHash)},
                       {"encrypted_dek_password", utf8(encryptedDekPassword)}};
    auto sending =
        m_client->post(QStringLiteral("/auth/recovery/reset"), {{"Content-Type", "application/json"}}, jsonBytes(body));
    const ApiResponse response = co_await std::move(sending);
    co_return response.statusCode == 204;
}

// Shared by recoveryCheck, recoveryRotate and reauthCheck: 204 is yes, 422 is no, and everything
// else throws. noToken is the message when no token is stored, failure the one for statuses
// without a case of their own.
QCoro::Task<bool> AuthApi::check(QString path, Json body, QString noToken, QString failure)
{
    auto authorizing = m_client->authorize(noToken);
    const Authorized auth = co_await std::move(authorizing);
    auto sending = m_client->post(path, auth.headers(true), jsonBytes(body));
    const ApiResponse response = co_await std::move(sending);
    switch (response.statusCode) {
    case 204:
        co_return true;
    case 422:
        co_return false;
    case 401:
    case 403: {
        auto refusing = auth.unauthorized(response);
        // This await always ends in an exception, so the break after it is not reached.
        co_await std::move(refusing);
        break;
    }
    case 429:
        // The names in headers are lower case, so contains needs the lower-case name. A missing
        // header is passed on as nullopt, not as an empty text.
        throw RecoveryLockedException(parseRetryAfter(
            response.headers.contains("retry-after") ? std::optional(response.header("retry-after")) : std::nullopt));
    default:
        break;
    }
    throw ApiException(failure, response.statusCode);
}

QCoro::Task<bool> AuthApi::recoveryCheck(QString recoveryAuthKey)
{
    auto checking = check(QStringLiteral("/auth/recovery/check"), {{"recovery_auth_key", utf8(recoveryAuthKey)}},
                          QStringLiteral("Kein Login-Token für die Wörter-Prüfung."),
                          QStringLiteral("Die Prüfung hat nicht geklappt. Bitte versuche es in einem Moment erneut."));
    co_return co_await std::move(checking);
}

// The arguments are all QString, so the compiler does not notice a swap: authHash comes first here
// but last in the body.
QCoro::Task<bool> AuthApi::recoveryRotate(QString authHash, QString encryptedDekRecovery, QString recoveryAuthKey)
{
    auto checking = check(QStringLiteral("/auth/recovery/rotate"),
                          {{"encrypted_dek_recovery", utf8(encryptedDekRecovery)},
                           {"recovery_auth_key", utf8(recoveryAuthKey)},
                           {"auth_hash", utf8(authHash)}},
                          QStringLiteral("Kein Login-Token für die Wörter-Rotation."),
                          QStringLiteral("Die neuen Wörter konnten nicht aktiviert werden. Bitte versuche es in einem "
                                         "Moment erneut."));
    co_return co_await std::move(checking);
}

// A wrong password must arrive as 422 to give false; a 401 is taken as a refused token and goes to
// the sign-in port.
QCoro::Task<bool> AuthApi::reauthCheck(QString authHash)
{
    auto checking = check(QStringLiteral("/auth/reauth/check"), {{"auth_hash", utf8(authHash)}},
                          QStringLiteral("Kein Login-Token für die Passwort-Prüfung."),
                          QStringLiteral("Das Passwort konnte nicht geprüft werden. Bitte versuche es in einem Moment "
                                         "erneut."));
    co_return co_await std::move(checking);
}

QCoro::Task<void> AuthApi::cryptoBootstrap(QString encryptedDekPassword, QString encryptedDekRecovery,
                                           QString recoveryAuthKey)
{
    // Without the alarm argument a missing token only throws; the sign-in port is not told.
    auto authorizing = m_client->authorize(QStringLiteral("Kein Login-Token für den Krypto-Bootstrap."));
    const Authorized auth = co_await std::move(authorizing);
    const Json body = {{"encrypted_dek_password", utf8(encryptedDekPassword)},
                       {"encrypted_dek_recovery", utf8(encryptedDekRecovery)},
                       {"recovery_auth_key", utf8(recoveryAuthKey)}};
    auto sending = m_client->post(QStringLiteral("/auth/crypto-bootstrap"), auth.headers(true), jsonBytes(body));
    const ApiResponse response = co_await std::move(sending);
    if (response.statusCode == 204) {
        co_return;
    }
    // A conflict gets its own exception type, so callers can tell it from the general failure
    // below.
    if (response.statusCode == 409) {
        throw CryptoBootstrapConflictException();
    }
    if (response.statusCode == 401 || response.statusCode == 403) {
        auto refusing = auth.unauthorized(response);
        // Throws after telling the port, so the ApiException below is left to the other statuses,
        // such as 500.
        co_await std::move(refusing);
    }
    throw ApiException(QStringLiteral("Die Einrichtung ist fehlgeschlagen. Bitte versuche es in einem Moment erneut."),
                       response.statusCode);
}

QCoro::Task<bool> AuthApi::changePassword(QString oldAuthHash, QString salt, QString authHash,
                                          QString encryptedDekPassword)
{
    auto authorizing = m_client->authorize(QStringLiteral("Kein Login-Token für den Passwort-Wechsel."));
    const Authorized auth = co_await std::move(authorizing);
    const Json body = {{"old_auth_hash", utf8(oldAuthHash)},
                       {"salt", utf8(salt)},
                       {"auth_hash", utf8(authHash)},
                       {"encrypted_dek_password", utf8(encryptedDekPassword)},
                       {"keep_session", true}};
    auto sending = m_client->post(QStringLiteral("/auth/change-password"), auth.headers(true), jsonBytes(body));
    const ApiResponse response = co_await std::move(sending);
    if (response.statusCode == 204) {
        co_return true;
    }
    // Here 401 only says the old password is wrong; the session is not touched.
    if (response.statusCode == 401) {
        co_return false;
    }
    // A 403 ends here too, without a word to the sign-in port.
    throw ApiException(QStringLiteral("Der Passwort-Wechsel ist fehlgeschlagen. Bitte versuche es in einem Moment "
                                      "erneut."),
                       response.statusCode);
}

QCoro::Task<QString> AuthApi::spawnWebSession()
{
    // With the alarm set, a missing token is reported to the sign-in port before the exception is
    // thrown.
    auto authorizing = m_client->authorize(QStringLiteral("Kein Token gefunden"), true);
    const Authorized auth = co_await std::move(authorizing);
    // The double braces make the object {"label":"Web"}; a single pair would make the array
    // ["label","Web"].
    auto sending =
        m_client->post(QStringLiteral("/auth/sessions/spawn"), auth.headers(true), jsonBytes({{"label", "Web"}}));
    const ApiResponse response = co_await std::move(sending);
    if (response.statusCode == 200) {
        const Json body = responseObject(response);
        // Both tests must come before the read: on a const object, operator[] with a missing key
        // is undefined behaviour, and get on a number or null would throw the JSON library's own
        // exception instead of FormatException.
        if (!body.contains("access_token") || !body["access_token"].is_string()) {
            throw FormatException(QStringLiteral("Antwort ohne access_token"));
        }
        co_return QString::fromStdString(body["access_token"].get<std::string>());
    }
    if (response.statusCode == 401 || response.statusCode == 403) {
        auto refusing = auth.unauthorized(response);
        co_await std::move(refusing);
    }
    throw ApiException(QStringLiteral("Die Browser-Anmeldung ist fehlgeschlagen. Bitte versuche es in einem Moment "
                                      "erneut."),
                       response.statusCode);
}

QCoro::Task<void> AuthApi::submitWebLogin(QString encryptedPayload, QString ephemeralPublicKey, QString sessionId)
{
    // The id comes from a scanned or pasted code and goes into the path of a request that
    // carries the token: only a UUID is sent, and only as one encoded path segment.
    static const QRegularExpression kUuid(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    // Checked before authorize, so a malformed id such as "abc" fails without a token read or a
    // report to the port.
    if (!kUuid.match(sessionId).hasMatch()) {
        throw ArgumentError(QStringLiteral("Ungültiger Verbindungscode der Browser-Anmeldung."),
                            QStringLiteral("sessionId"));
    }
    auto authorizing = m_client->authorize(QStringLiteral("Kein Token gefunden"), true);
    const Authorized auth = co_await std::move(authorizing);
    const Json body = {{"encrypted_payload", utf8(encryptedPayload)},
                       {"ephemeral_public_key", utf8(ephemeralPublicKey)}};
    auto sending = m_client->post(QStringLiteral("/auth/web-login/submit/")
                                      + QString::fromLatin1(QUrl::toPercentEncoding(sessionId)),
                                  auth.headers(true), jsonBytes(body));
    const ApiResponse response = co_await std::move(sending);
    // Success is 200 here, not 204 as in changePassword. Other statuses appear only in the
    // message, for example "Server meldet Fehler: 404".
    if (response.statusCode != 200) {
        throw AppError(QStringLiteral("Server meldet Fehler: %1").arg(response.statusCode));
    }
}

}  // namespace sorvantik
