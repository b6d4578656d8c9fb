#include "app/core/observability/reporting_endpoint.h"

#include "app/core/network/loopback_host.h"

#include <QRegularExpression>

namespace sorvantik {

std::optional<ReportingEndpoint> ReportingEndpoint::parse(const QString& endpoint, const QString& clientName)
{
    static const QRegularExpression publicKey(QStringLiteral("^[0-9a-f]{32}$"));
    static const QRegularExpression project(QStringLiteral("^/(\\d+)$"));
    const QUrl url(endpoint, QUrl::StrictMode);
    if (endpoint.isEmpty() || !url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    const bool secure = url.scheme() == QStringLiteral("https");
    if (!secure && !(url.scheme() == QStringLiteral("http") && isLoopbackHost(url.host()))) {
        return std::nullopt;
    }
    const auto projectMatch = project.match(url.path());
    if (!publicKey.match(url.userName()).hasMatch() || !projectMatch.hasMatch()) {
        return std::nullopt;
    }
    QUrl store;
    store.setScheme(url.scheme());
    store.setHost(url.host());
    store.setPort(url.port());
    store.setPath(QStringLiteral("/api/%1/store/").arg(projectMatch.captured(1)));
    ReportingEndpoint result;
    result.storeUrl = store;
    result.authHeader = QStringLiteral("Sentry sentry_version=7, sentry_client=%1, sentry_key=%2")
                            .arg(clientName, url.userName())
                            .toUtf8();
    return result;
}

}  // namespace sorvantik
