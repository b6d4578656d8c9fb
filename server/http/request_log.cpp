#include "server/http/request_log.h"

#include <QSet>

namespace sorvantik::server {

namespace {

using Json = nlohmann::ordered_json;

const QSet<QString>& secretKeys()
{
    static const QSet<QString> keys{QStringLiteral("password"),
                                    QStringLiteral("auth_hash"),
                                    QStringLiteral("old_auth_hash"),
                                    QStringLiteral("recovery_auth_key"),
                                    QStringLiteral("recovery_token"),
                                    QStringLiteral("encrypted_payload"),
                                    QStringLiteral("encrypted_dek_password"),
                                    QStringLiteral("encrypted_dek_recovery"),
                                    QStringLiteral("ticket")};
    return keys;
}

Json bodyOf(const HttpRequest& request)
{
    if (request.body.isEmpty() || request.path.startsWith(QLatin1String("/auth/web-login/"))) {
        return nullptr;
    }
    auto json = Json::parse(request.body.constBegin(), request.body.constEnd(), nullptr, false);
    if (json.is_object()) {
        for (auto& [key, value] : json.items()) {
            if (secretKeys().contains(QString::fromStdString(key))) {
                value = "<redacted>";
            }
        }
        return json;
    }
    if (request.header("content-type").startsWith("application/x-www-form-urlencoded")) {
        Json form = Json::object();
        for (const auto& [key, value] : request.form().queryItems(QUrl::FullyDecoded)) {
            form[key.toStdString()] = secretKeys().contains(key) ? std::string("<redacted>") : value.toStdString();
        }
        return form;
    }
    return request.body.left(4096).toStdString();
}

// Tickets open a signal channel: they are kept out of the log like bearer tokens.
QString queryOf(const HttpRequest& request)
{
    QUrlQuery query = request.query;
    for (const QString& key : secretKeys()) {
        if (query.hasQueryItem(key)) {
            query.removeAllQueryItems(key);
            query.addQueryItem(key, QStringLiteral("<redacted>"));
        }
    }
    return query.toString(QUrl::FullyDecoded);
}

}  // namespace

void RequestLog::record(const HttpRequest& request, int status, const std::optional<QString>& sessionId)
{
    const int n = m_first + int(m_entries.size());
    m_entries.push_back({{"n", n},
                         {"method", request.method.toStdString()},
                         {"path", request.path.toStdString()},
                         {"query", queryOf(request).toStdString()},
                         {"status", status},
                         {"body", bodyOf(request)},
                         {"session", sessionId ? Json(sessionId->toStdString()) : Json()}});
}

Json RequestLog::since(int since) const
{
    Json entries = Json::array();
    for (const Json& entry : m_entries) {
        if (entry["n"].get<int>() >= since) {
            entries.push_back(entry);
        }
    }
    return entries;
}

void RequestLog::clear()
{
    m_first += int(m_entries.size());
    m_entries.clear();
}

}  // namespace sorvantik::server
