#pragma once

#include "packages/core/time/clock.h"
#include "server/http/http_request.h"
#include "server/http/http_response.h"
#include "server/webuntis/stand_in/untis_school.h"
#include "server/webuntis/stand_in/untis_sessions.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace sorvantik::server {

// The school server's JSON-RPC 2.0 endpoint: the envelope checks (-32700, -32600, -32601,
// -32602), the school by the "school" query value ("+" is a space), the session by the
// JSESSIONID cookie, and the eight methods the app uses. Every answer is HTTP 200.
class UntisRpc
{
public:
    static constexpr int kMaxDepth = 16;

    explicit UntisRpc(const Clock& clock)
        : m_clock(clock)
        , m_sessions(clock)
    {
    }

    void load(std::vector<UntisSchool> schools);
    std::vector<UntisSchool>& schools() noexcept { return m_schools; }
    UntisSessions& sessions() noexcept { return m_sessions; }

    HttpResponse answer(const HttpRequest& request);

    // The "method" of a request body, for the fault rules; empty when there is none.
    static QString methodOf(const QByteArray& body);
    // The JSESSIONID the request's Cookie header carries.
    static std::optional<QString> sessionCookieOf(const HttpRequest& request);
    // The school as the query names it: percent-decoded, "+" read as a space.
    static QString schoolOf(const HttpRequest& request);

private:
    nlohmann::ordered_json call(const QString& method, const nlohmann::ordered_json& params, const HttpRequest& request,
                                const UntisSchool& school, HttpResponse& response);
    nlohmann::ordered_json authenticate(const nlohmann::ordered_json& params, const UntisSchool& school,
                                        HttpResponse& response);
    nlohmann::ordered_json timetable(const nlohmann::ordered_json& params, const UntisSchool& school,
                                     const UntisSessions::Session& session) const;
    const UntisSchool* schoolNamed(const QString& name) const;

    const Clock& m_clock;
    UntisSessions m_sessions;
    std::vector<UntisSchool> m_schools;
};

}  // namespace sorvantik::server
