#pragma once

#include "app/core/network/api_transport.h"
#include "app/core/network/sign_in_port.h"
#include "app/core/services/secure_storage/secure_storage_service.h"

#include <QUrlQuery>

#include <chrono>
#include <memory>
#include <optional>
#include <variant>

namespace sorvantik {

class Authorized;

// How long requests may take in all; tests shorten them.
struct ApiTimeouts
{
    std::chrono::milliseconds standard{15000};
    std::chrono::milliseconds signOut{5000};
};

// Form fields (sent form-encoded, in order) or a ready body whose content type the headers give.
using FormFields = QList<QPair<QString, QString>>;
using ApiBody = std::variant<std::monostate, FormFields, QByteArray>;
using ApiHeaders = QList<QPair<QByteArray, QByteArray>>;

// The one client of the account server: base address, deadlines and bearer headers. An answer
// 401 or 403 to an authorised call ends the session through the sign-in port (see Authorized).
// Used from the event loop only.
class ApiClient
{
public:
    // Without a transport every request gets a connection of its own (OneWayTransport).
    ApiClient(std::shared_ptr<SecureStorageService> storage, std::shared_ptr<SignInPort> signIn,
              std::shared_ptr<ApiTransport> transport, QUrl baseUrl, ApiTimeouts timeouts = {});

    // The base address followed by the path; a given query replaces the address's own.
    QUrl uri(const QString& path, const std::optional<QUrlQuery>& query = std::nullopt) const;
    QCoro::Task<ApiResponse> get(QString path, ApiHeaders headers = {}, std::optional<QUrlQuery> query = std::nullopt);
    QCoro::Task<ApiResponse> post(QString path, ApiHeaders headers = {}, ApiBody body = {},
                                  std::optional<std::chrono::milliseconds> timeout = std::nullopt);

    QCoro::Task<std::optional<QString>> token();
    // Without a token: with `alarm`, the sign-in port hears tokenInvalid first; then
    // UnauthorizedException(message).
    QCoro::Task<Authorized> authorize(QString message = QStringLiteral("Sitzung abgelaufen"), bool alarm = false);
    // None when no token is stored; nothing is reported.
    QCoro::Task<std::optional<Authorized>> authorizeIfPresent();

    const ApiTimeouts& timeouts() const noexcept { return m_timeouts; }
    SignInPort* signInPort() const noexcept { return m_signIn.get(); }
    // The port's current mark, else the client's own mark (made once per process).
    SignInMark currentMark();

private:
    std::shared_ptr<SecureStorageService> m_storage;
    std::shared_ptr<SignInPort> m_signIn;
    std::shared_ptr<ApiTransport> m_transport;
    QUrl m_baseUrl;
    ApiTimeouts m_timeouts;
    std::optional<SignInMark> m_ownMark;
};

// One authorised request context: the token read and the sign-in mark current at that moment.
class Authorized
{
public:
    Authorized(ApiClient* client, QString token, SignInMark mark);

    // "Authorization: Bearer …", with `json` also the JSON content type.
    ApiHeaders headers(bool json = false) const;
    // For a 401 the cause comes from the body, for anything else (403) it is tokenInvalid; the
    // sign-in port hears it with this mark, then UnauthorizedException "Sitzung abgelaufen".
    // Never returns normally.
    QCoro::Task<void> unauthorized(ApiResponse response) const;

    const QString& token() const noexcept { return m_token; }
    SignInMark mark() const noexcept { return m_mark; }

private:
    ApiClient* m_client;
    QString m_token;
    SignInMark m_mark;
};

}  // namespace sorvantik
