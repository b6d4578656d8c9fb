#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace sorvantik {

// Where events are posted, read from the endpoint text https://<public key>@<host>/<project>
// (the key: 32 lowercase hexadecimal digits; the project: a number).
struct ReportingEndpoint
{
    QUrl storeUrl;
    QByteArray authHeader;

    // Nothing for an empty or malformed text, or one that would send in the clear: plain http
    // is accepted only for a loopback host (test receivers).
    static std::optional<ReportingEndpoint> parse(const QString& endpoint, const QString& clientName);
};

}  // namespace sorvantik
