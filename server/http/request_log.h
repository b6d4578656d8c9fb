#pragma once

#include "server/http/http_request.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <optional>
#include <string>

namespace sorvantik::server {

// The public listener's requests, for the test harness: method, path, query, status, body and
// the session id in place of the token. Key material in bodies and tickets (body or query) are replaced by
// "<redacted>", and the sealed web-login payload is not kept at all. The newest kMaxEntries entries
// are kept, their numbers counting up; only the newest bodies, within kMaxBodyBytes (the newest one
// always), are kept whole: an older entry keeps the rest and says "body_dropped".
//
// Recording costs the request next to nothing: a body is kept as it arrived (shared with the
// request, not copied) and read, redacted and written out only when the harness asks for the log.
class RequestLog
{
public:
    static constexpr std::size_t kMaxEntries = 10'000;
    static constexpr std::size_t kMaxBodyBytes = 1024 * 1024;
    // Path and query are kept up to this many characters, so 10,000 heads stay small even when
    // requests carry heads of up to 64 KiB.
    static constexpr qsizetype kMaxHeadText = 1024;

    void record(const HttpRequest& request, int status, const std::optional<QString>& sessionId);
    // Entries numbered from 0; those from `since` on.
    nlohmann::ordered_json since(qint64 since) const;
    void clear();

private:
    // Kept as text: a parsed tree costs several times its text.
    struct Entry
    {
        std::string head;   // the members before the body, as a JSON object
        QByteArray body;    // as received; empty for none or dropped
        bool form = false;  // a form-encoded body
        std::string session;
        bool hasSession = false;
        bool bodyDropped = false;
    };
    // The body as the log shows it: JSON with key material redacted, a form as an object, else the
    // beginning of the text; null for none.
    static nlohmann::ordered_json bodyOf(const Entry& entry);

    std::deque<Entry> m_entries;
    std::size_t m_bodyBytes = 0;
    // The oldest entry whose body may still be kept whole: the ones before it have none.
    std::size_t m_firstBody = 0;
    qint64 m_first = 0;  // the number of the first kept entry
};

}  // namespace sorvantik::server
