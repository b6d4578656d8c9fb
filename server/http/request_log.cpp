/*
 * Keeps a bounded log of requests whose bodies stay raw until the log is read. record() appends an
 * entry, then evicts by entry count and by body bytes; since() builds the JSON and has bodyOf()
 * parse and redact each body on the way. Entry numbers, m_firstBody and m_bodyBytes are all tied
 * to positions in m_entries, so whatever adds or removes entries must adjust them too.
 */
#include "server/http/request_log.h"

#include "server/http/wire_json.h"

#include <QSet>

#include <algorithm>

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

// Tickets open a signal channel: they are kept out of the log like bearer tokens.
QString queryOf(const HttpRequest& request)
{
    QUrlQuery query = request.query;
    for (const QString& key : secretKeys()) {
        if (query.hasQueryItem(key)) {
            // Every value of a repeated key goes and one placeholder is appended:
            // "ticket=x&a=1&ticket=y" becomes "a=1&ticket=<redacted>".
            query.removeAllQueryItems(key);
            query.addQueryItem(key, QStringLiteral("<redacted>"));
        }
    }
    return query.toString(QUrl::FullyDecoded);
}

}  // namespace

Json RequestLog::bodyOf(const Entry& entry)
{
    if (entry.body.isEmpty()) {
        return nullptr;
    }
    auto parsed = parseWireJson(entry.body);
    if (parsed && parsed->is_object()) {
        Json& json = *parsed;
        for (auto& [key, value] : json.items()) {
            if (secretKeys().contains(QString::fromStdString(key))) {
                value = "<redacted>";
            }
        }
        // json is a reference into parsed, so without the move the whole tree would be copied.
        return std::move(json);
    }
    if (entry.form) {
        // A throwaway request holding just the body, to reuse its form() parser.
        HttpRequest request;
        request.body = entry.body;
        Json form = Json::object();
        for (const auto& [key, value] : request.form().queryItems(QUrl::FullyDecoded)) {
            // Assignment by key keeps the last value of a repeated field: "a=1&a=2" gives
            // {"a":"2"}.
            form[key.toStdString()] = secretKeys().contains(key) ? std::string("<redacted>") : value.toStdString();
        }
        return form;
    }
    return entry.body.left(4096).toStdString();
}

void RequestLog::record(const HttpRequest& request, int status, const std::optional<QString>& sessionId)
{
    const qint64 n = m_first + qint64(m_entries.size());
    Entry entry;
    entry.head = Json{
        {"n", n},
        {"method", request.method.toStdString()},
        {"path", request.path.left(kMaxHeadText).toStdString()},
        {"query", queryOf(request).left(kMaxHeadText).toStdString()},
        {"status",
         status}}.dump();
    // The sealed web-login payload is not kept at all.
    if (!request.path.startsWith(QLatin1String("/auth/web-login/"))) {
        entry.body = request.body;
        entry.form = request.header("content-type").startsWith("application/x-www-form-urlencoded");
    }
    if (sessionId) {
        entry.hasSession = true;
        entry.session = sessionId->toStdString();
    }
    m_bodyBytes += entry.body.size();
    m_entries.push_back(std::move(entry));
    if (m_entries.size() > kMaxEntries) {
        // A body dropped earlier is empty by now and subtracts 0, so no bytes are counted twice.
        m_bodyBytes -= m_entries.front().body.size();
        m_entries.pop_front();
        ++m_first;
        // The pop moves each remaining entry down one position, and the index has to follow.
        m_firstBody = m_firstBody > 0 ? m_firstBody - 1 : 0;
    }
    // The oldest bodies give way, never the newest one.
    while (m_bodyBytes > kMaxBodyBytes && m_firstBody + 1 < m_entries.size()) {
        Entry& oldest = m_entries[m_firstBody++];
        // Entries that had no body are passed over unmarked, so "body_dropped" appears just where
        // bytes were discarded.
        if (!oldest.body.isEmpty()) {
            m_bodyBytes -= oldest.body.size();
            oldest.body = QByteArray();
            oldest.bodyDropped = true;
        }
    }
}

Json RequestLog::since(qint64 since) const
{
    Json entries = Json::array();
    // Turns an entry number into a position: with m_first 100 and 50 entries, 120 starts at 20, 0
    // starts at 0, and 500 clamps to 50 and gives an empty array.
    for (std::size_t i = std::size_t(std::clamp<qint64>(since - m_first, 0, qint64(m_entries.size())));
         i < m_entries.size(); ++i) {
        const Entry& kept = m_entries[i];
        Json entry = Json::parse(kept.head);
        entry["body"] = bodyOf(kept);
        if (kept.bodyDropped) {
            entry["body_dropped"] = true;
        }
        entry["session"] = kept.hasSession ? Json(kept.session) : Json();
        entries.push_back(std::move(entry));
    }
    return entries;
}

void RequestLog::clear()
{
    // Numbering goes on after a clear: with m_first 0 and 3 entries, the next one recorded is
    // number 3.
    m_first += qint64(m_entries.size());
    m_entries.clear();
    m_bodyBytes = 0;
    m_firstBody = 0;
}

}  // namespace sorvantik::server
