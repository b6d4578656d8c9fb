#pragma once

#include "server/http/http_request.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace sorvantik::server {

// The public listener's requests, for the test harness: method, path, query, status, body and
// the session id in place of the token. Key material in bodies and tickets (body or query) are replaced by
// "<redacted>", and the sealed web-login payload is not kept at all.
class RequestLog
{
public:
    void record(const HttpRequest& request, int status, const std::optional<QString>& sessionId);
    // Entries numbered from 0; those from `since` on.
    nlohmann::ordered_json since(int since) const;
    void clear();

private:
    std::vector<nlohmann::ordered_json> m_entries;
    int m_first = 0;  // the number of the first kept entry
};

}  // namespace sorvantik::server
