/*
 * Sends requests to the account server and ties authorised ones to the stored token. get and post
 * build the address with uri and pass the request with its deadline to the transport. authorize
 * and authorizeIfPresent wrap the token and the sign-in mark of that moment in an Authorized,
 * whose headers go into a later request and whose unauthorized takes a refused answer. Authorized
 * keeps a plain pointer to the client, so the client must outlive it.
 */
#include "app/core/network/api_client.h"

#include "app/core/network/auth_failure.h"
#include "app/core/network/one_way_transport.h"

namespace sorvantik {

namespace {

QByteArray formEncoded(const FormFields& fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        // The body is empty only before the first field, since each field adds at least "=". The
        // fields (a, "x y") and (b, "1&2") become a=x%20y&b=1%262.
        if (!body.isEmpty()) {
            body += '&';
        }
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

}  // namespace

ApiClient::ApiClient(std::shared_ptr<SecureStorageService> storage, std::shared_ptr<SignInPort> signIn,
                     std::shared_ptr<ApiTransport> transport, QUrl baseUrl, ApiTimeouts timeouts)
    : m_storage(std::move(storage))
    , m_signIn(std::move(signIn))
    , m_transport(transport ? std::move(transport) : std::make_shared<OneWayTransport>())
    , m_baseUrl(std::move(baseUrl))
    , m_timeouts(timeouts)
{
}

QUrl ApiClient::uri(const QString& path, const std::optional<QUrlQuery>& query) const
{
    // The path must bring its own leading slash: a base path /api/ loses its last slash, and
    // /auth/login then gives /api/auth/login.
    QUrl url(m_baseUrl.toString(QUrl::StripTrailingSlash) + path);
    if (query) {
        url.setQuery(*query);
    }
    return url;
}

QCoro::Task<ApiResponse> ApiClient::get(QString path, ApiHeaders headers, std::optional<QUrlQuery> query)
{
    auto sending = m_transport->send(ApiRequest{"GET", uri(path, query), std::move(headers), {}}, m_timeouts.standard);
    co_return co_await std::move(sending);
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, ApiHeaders headers, ApiBody body,
                                         std::optional<std::chrono::milliseconds> timeout)
{
    ApiRequest request{"POST", uri(path), std::move(headers), {}};
    if (const auto* form = std::get_if<FormFields>(&body)) {
        // Appended to the caller's headers without a check, so callers with form fields pass no
        // Content-Type of their own.
        request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
        request.body = formEncoded(*form);
    } else if (const auto* raw = std::get_if<QByteArray>(&body)) {
        request.body = *raw;
    }
    auto sending = m_transport->send(std::move(request), timeout.value_or(m_timeouts.standard));
    co_return co_await std::move(sending);
}

QCoro::Task<std::optional<QString>> ApiClient::token()
{
    // The client keeps no copy of the token; each call asks the storage again.
    auto reading = m_storage->getAuthToken();
    co_return co_await std::move(reading);
}

SignInMark ApiClient::currentMark()
{
    if (m_signIn) {
        if (const auto mark = m_signIn->mark()) {
            return *mark;
        }
    }
    // Made on first need and then kept, so calls made while the port has no mark share the same
    // one.
    if (!m_ownMark) {
        m_ownMark = SignInMark::next();
    }
    return *m_ownMark;
}

QCoro::Task<Authorized> ApiClient::authorize(QString message, bool alarm)
{
    auto reading = token();
    const std::optional<QString> stored = co_await std::move(reading);
    // The mark is taken with the token: a refusal that arrives after a new sign-in carries the old one.
    const SignInMark mark = currentMark();
    // Only nullopt counts as missing; an empty string would go on as a token.
    if (!stored) {
        if (alarm && m_signIn) {
            auto handling = m_signIn->handle(AuthFailureCode::tokenInvalid, mark, QString());
            co_await std::move(handling);
        }
        throw UnauthorizedException(message, AuthFailureCode::tokenInvalid);
    }
    co_return Authorized(this, *stored, mark);
}

QCoro::Task<std::optional<Authorized>> ApiClient::authorizeIfPresent()
{
    auto reading = token();
    const std::optional<QString> stored = co_await std::move(reading);
    if (!stored) {
        co_return std::nullopt;
    }
    co_return Authorized(this, *stored, currentMark());
}

Authorized::Authorized(ApiClient* client, QString token, SignInMark mark)
    : m_client(client)
    , m_token(std::move(token))
    , m_mark(mark)
{
}

ApiHeaders Authorized::headers(bool json) const
{
    ApiHeaders headers{{"Authorization", "Bearer " + m_token.toUtf8()}};
    if (json) {
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    }
    return headers;
}

QCoro::Task<void> Authorized::unauthorized(ApiResponse response) const
{
    const AuthFailureCode code =
        response.statusCode == 401 ? authFailureCodeFromResponseBody(response.body) : AuthFailureCode::tokenInvalid;
    // Without a port nobody is told, and the exception alone reports the refusal.
    if (SignInPort* port = m_client->signInPort()) {
        auto handling = port->handle(code, m_mark, m_token);
        co_await std::move(handling);
    }
    throw UnauthorizedException(QStringLiteral("Sitzung abgelaufen"), code);
}

}  // namespace sorvantik
