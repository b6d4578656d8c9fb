/*
 * Sends the signed-in account's requests through the shared ApiClient: each call first obtains the
 * authorization, then sends, then sorts the answer by status. Reading the status is lenient and
 * gives an empty result for a missing token or an unexpected status, while the two writing calls
 * share one helper that throws for anything but 204. A 401 or 403 goes through the authorization
 * object used for that request, so the refusal is tied to the token that was sent.
 */
#include "app/core/network/user_api.h"

#include "app/core/network/api_json.h"
#include "packages/observability/app_logger.h"

#include <nlohmann/json.hpp>

namespace sorvantik {

UserApi::UserApi(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<std::optional<nlohmann::ordered_json>> UserApi::getUserStatus()
{
    auto authorizing = m_client->authorizeIfPresent();
    const std::optional<Authorized> auth = co_await std::move(authorizing);
    // Without a token no request is made and nothing is reported.
    if (!auth) {
        co_return std::nullopt;
    }
    auto sending = m_client->get(QStringLiteral("/auth/status"), auth->headers(true));
    const ApiResponse response = co_await std::move(sending);
    if (response.statusCode == 200) {
        co_return responseObject(response);
    }
    if (response.statusCode == 401 || response.statusCode == 403) {
        AppLogger::warn(QStringLiteral("Status-Check meldet 401 – Token ungültig"), LogArea::api);
        auto refusing = auth->unauthorized(response);
        co_await std::move(refusing);
    }
    AppLogger::warn(QStringLiteral("Status-Check fehlgeschlagen: HTTP %1").arg(response.statusCode), LogArea::api);
    // A failure such as 500 looks the same to the caller as a missing token; only the log tells
    // them apart.
    co_return std::nullopt;
}

// The parameters are taken by value so that the coroutine frame owns them across its suspensions.
QCoro::Task<void> UserApi::postExpectingNoContent(QString path, QByteArray body, QString logName, QString failure)
{
    auto authorizing = m_client->authorize();
    const Authorized auth = co_await std::move(authorizing);
    auto sending = m_client->post(path, auth.headers(true), body);
    const ApiResponse response = co_await std::move(sending);
    // Even a 200 counts as failure: completeOnboarding then throws "Onboarding-Abschluss
    // fehlgeschlagen (HTTP 200)".
    if (response.statusCode == 204) {
        co_return;
    }
    if (response.statusCode == 401 || response.statusCode == 403) {
        auto refusing = auth.unauthorized(response);
        co_await std::move(refusing);
    }
    AppLogger::warn(logName + QStringLiteral(" fehlgeschlagen: HTTP %1").arg(response.statusCode), LogArea::api);
    throw AppError(failure + QStringLiteral(" (HTTP %1)").arg(response.statusCode));
}

QCoro::Task<void> UserApi::completeOnboarding()
{
    auto posting =
        postExpectingNoContent(QStringLiteral("/auth/complete-onboarding"), {}, QStringLiteral("complete-onboarding"),
                               QStringLiteral("Onboarding-Abschluss fehlgeschlagen"));
    co_await std::move(posting);
}

QCoro::Task<void> UserApi::setEncryptionCheck(QString value)
{
    auto posting = postExpectingNoContent(
        QStringLiteral("/auth/encryption-check"), jsonBytes({{"encryption_check", value.toStdString()}}),
        QStringLiteral("encryption-check"), QStringLiteral("Canary-Anlage fehlgeschlagen"));
    co_await std::move(posting);
}

}  // namespace sorvantik
