/*
 * Answers the requests around signing in. A client asks for the salt of its e-mail, then posts its
 * auth key to login, which opens a session and returns the token. With that token, spawn adds a
 * further session, logout ends the current one, and submitWebLogin passes an encrypted payload to
 * a waiting receiver through m_relay.
 */
#include "server/auth/sign_in_routes.h"

#include "server/auth/bearer_gate.h"
#include "server/auth/key_verifier.h"
#include "server/http/http_failure.h"

namespace sorvantik::server {

namespace {

// The salt request and the login must reduce an e-mail to the same form, or one would find the
// account and the other would not.
QString normalizedEmail(const QString& email)
{
    return email.trimmed().toLower();
}

// Strict standard Base64 of exactly or at least the given number of bytes.
bool isBase64Of(const QString& text, qsizetype minimum, qsizetype maximum)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The limits apply to the decoded bytes: a 32-byte key is 44 characters with its padding.
    // Empty text is refused whatever the minimum.
    return decoded && !text.isEmpty() && decoded.decoded.size() >= minimum && decoded.decoded.size() <= maximum;
}

}  // namespace

SignInRoutes::SignInRoutes(ServerState& state, WebLoginRelay& relay)
    : m_state(state)
    , m_relay(relay)
{
}

void SignInRoutes::install(Router& router)
{
    router.add(QStringLiteral("GET"), QStringLiteral("/auth/salts"), bound(this, &SignInRoutes::salts));
    router.add(QStringLiteral("POST"), QStringLiteral("/auth/login"), bound(this, &SignInRoutes::login));
    router.add(QStringLiteral("POST"), QStringLiteral("/auth/logout"), bound(this, &SignInRoutes::logout));
    router.add(QStringLiteral("POST"), QStringLiteral("/auth/sessions/spawn"), bound(this, &SignInRoutes::spawn));
    router.add(QStringLiteral("POST"), QStringLiteral("/auth/web-login/submit/{}"),
               bound(this, &SignInRoutes::submitWebLogin));
}

QCoro::Task<HttpResponse> SignInRoutes::salts(HttpRequest request, QStringList)
{
    const QString email = normalizedEmail(request.query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded));
    if (email.isEmpty()) {
        co_return HttpResponse::error(400, QStringLiteral("bad_request"));
    }
    const auto account = m_state.accounts.byEmail(email);
    if (!account) {
        // An unknown address gets a salt as well, so the answer does not tell who has an account.
        co_return HttpResponse::json(200, {{"salt", m_state.standInSalt(email).toBase64().toStdString()}});
    }
    if (!account->salt) {
        co_return HttpResponse::json(200, nlohmann::ordered_json::object());
    }
    co_return HttpResponse::json(200, {{"salt", account->salt->toStdString()}});
}

QCoro::Task<HttpResponse> SignInRoutes::login(HttpRequest request, QStringList)
{
    // The field names are those of an OAuth2 password form: username carries the e-mail and
    // password the auth key.
    const QUrlQuery form = request.form();
    const QString email = normalizedEmail(form.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded));
    const QString authKey = form.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
    const QString clientId = form.queryItemValue(QStringLiteral("client_id"), QUrl::FullyDecoded);
    const QString label = form.queryItemValue(QStringLiteral("device_label"), QUrl::FullyDecoded);
    const auto account = m_state.accounts.byEmail(email);
    // Tested before the key, so a locked account is refused even with the right one.
    if (account) {
        m_state.limiter.throwIfLocked(account->id, AttemptBucket::login);
    }
    if (!account || !verifierMatches(account->authVerifier, authKey)) {
        if (account) {
            m_state.limiter.recordFailure(account->id, AttemptBucket::login);
        }
        co_return HttpResponse::error(401, QStringLiteral("invalid_credentials"));
    }
    // Told only after the key has matched, so that a wrong key does not reveal that the account is
    // disabled.
    if (account->disabled) {
        co_return HttpResponse::error(403, QStringLiteral("account_disabled"));
    }
    QString token;
    // One write: the login takes the write lock and waits for the disk once.
    m_state.store.transaction([&] {
        m_state.limiter.clear(account->id, AttemptBucket::login);
        token = m_state.openSession(account->id, clientId.isEmpty() ? std::nullopt : std::optional(clientId),
                                    label.isEmpty() ? QStringLiteral("App") : label);
    });
    // The wrapped key stays null until the account has one, which tells the client that
    // cryptoBootstrap is still to be done.
    nlohmann::ordered_json body = {{"access_token", token.toStdString()}, {"encrypted_dek_password", nullptr}};
    if (account->encryptedDekPassword) {
        body["encrypted_dek_password"] = account->encryptedDekPassword->toStdString();
    }
    co_return HttpResponse::json(200, body);
}

QCoro::Task<HttpResponse> SignInRoutes::logout(HttpRequest request, QStringList)
{
    const Caller caller = authenticate(m_state, request);
    // The token's signature remains valid; it is the detail stored here that makes authenticate
    // answer 401 "session_revoked" from now on.
    m_state.sessions.revoke(caller.session.id, QStringLiteral("session_revoked"));
    co_return HttpResponse::empty(204);
}

// The new session stands beside the caller's under its own token, so a logout with one token
// leaves the other session open.
QCoro::Task<HttpResponse> SignInRoutes::spawn(HttpRequest request, QStringList)
{
    const Caller caller = authenticate(m_state, request);
    const auto body = request.jsonObject();
    // The presence test must come first, since reading a missing member of a const JSON object is
    // undefined. A label that is missing or not a string becomes "Web".
    const QString label = body.contains("label") && body["label"].is_string()
                              ? QString::fromStdString(body["label"].get<std::string>())
                              : QStringLiteral("Web");
    const QString token = m_state.openSession(caller.account.id, std::nullopt, label);
    co_return HttpResponse::json(200, {{"access_token", token.toStdString()}});
}

QCoro::Task<HttpResponse> SignInRoutes::submitWebLogin(HttpRequest request, QStringList params)
{
    // The returned caller is not needed; the call is here for its throw, which stops a request
    // without a valid session before the id is looked at.
    authenticate(m_state, request);
    const QString sid = params.value(0);
    if (!isWebLoginSid(sid)) {
        co_return HttpResponse::error(400, QStringLiteral("bad_sid"));
    }
    const auto body = request.jsonObject();
    const QString payload = requiredText(body, "encrypted_payload");
    const QString publicKey = requiredText(body, "ephemeral_public_key");
    // The payload may decode to 40 up to 1,048,576 bytes, the public key to exactly 32.
    if (!isBase64Of(payload, 40, 1 << 20) || !isBase64Of(publicKey, 32, 32)) {
        co_return HttpResponse::error(400, QStringLiteral("bad_payload"));
    }
    const nlohmann::ordered_json frame = {{"status", "success"},
                                          {"encrypted_payload", payload.toStdString()},
                                          {"ephemeral_public_key", publicKey.toStdString()}};
    // True means that a receiver is registered and the frame is on its way, not that it has
    // arrived.
    if (!m_relay.relay(sid, QString::fromStdString(frame.dump()))) {
        co_return HttpResponse::error(404, QStringLiteral("receiver_not_connected"));
    }
    co_return HttpResponse::json(200, nlohmann::ordered_json::object());
}

}  // namespace sorvantik::server
