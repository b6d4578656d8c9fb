#pragma once

#include "server/http/http_request.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <optional>
#include <string>

namespace sorvantik::server {

// The public listener's requests, for the test harness: method, path, query, status, body and
// the session id in place of the token. Key material in bodies and tickets (body or query) are replaced by
// "<redacted>", and the sealed web-login payload is not kept at all. Only the newest entries are
// kept (at most kMaxEntries and kMaxBytes of text); their numbers keep counting up.
class RequestLog
{
public:
    static constexpr std::size_t kMaxEntries = 10'000;
    static constexpr std::size_t kMaxBytes = 8 * 1024 * 1024;

    void record(const HttpRequest& request, int status, const std::optional<QString>& sessionId);
    // Entries numbered from 0; those from `since` on.
    nlohmann::ordered_json since(qint64 since) const;
    void clear();

private:
    void dropOldest();

    // Kept as text: a parsed tree costs several times its text.
    std::deque<std::string> m_entries;
    std::size_t m_bytes = 0;
    qint64 m_first = 0;  // the number of the first kept entry
};

}  // namespace sorvantik::server
