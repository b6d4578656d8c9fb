#pragma once

#include "server/http/http_request.h"
#include "server/http/http_response.h"

#include <QCoroTask>
#include <QStringList>

#include <exception>
#include <functional>
#include <vector>

namespace sorvantik::server {

// Routes by method and path. A pattern is a path whose segments "{}" take any one segment; the
// taken segments reach the handler in order. Each group of endpoints installs its own routes.
class Router
{
public:
    using Handler = std::function<QCoro::Task<HttpResponse>(HttpRequest, QStringList)>;

    using Unexpected = std::function<HttpResponse(const std::exception&)>;

    void add(const QString& method, const QString& pattern, Handler handler);
    // What a fault other than HttpFailure is answered with; logged and 500 "internal_error" unless set.
    void onUnexpected(Unexpected answer) { m_unexpected = std::move(answer); }

    // Unknown paths answer 404 "not_found", a known path with another method 405; a handler's
    // HttpFailure becomes its answer, any other fault what onUnexpected says.
    QCoro::Task<HttpResponse> dispatch(HttpRequest request) const;

private:
    struct Route
    {
        QString method;
        QStringList segments;
        Handler handler;
    };
    static bool matches(const Route& route, const QStringList& segments, QStringList& params);

    std::vector<Route> m_routes;
    Unexpected m_unexpected;
};

// A route handler that calls a member of a route group (which outlives its router).
template<typename Owner>
Router::Handler bound(Owner* owner, QCoro::Task<HttpResponse> (Owner::*member)(HttpRequest, QStringList))
{
    return [owner, member](HttpRequest request, QStringList params) {
        return (owner->*member)(std::move(request), std::move(params));
    };
}

}  // namespace sorvantik::server
