/*
 * Picks a handler by trying the routes in the order they were added, and turns its result or
 * exception into one response. Patterns and paths are split at "/" alike, so matching compares two
 * segment lists. The router must outlive a suspended dispatch(), which may still read m_unexpected
 * afterwards.
 */
#include "server/http/router.h"

#include "server/http/http_failure.h"

#include <QTextStream>

namespace sorvantik::server {

void Router::add(const QString& method, const QString& pattern, Handler handler)
{
    m_routes.push_back(Route{method, pattern.split(QLatin1Char('/')), std::move(handler)});
}

bool Router::matches(const Route& route, const QStringList& segments, QStringList& params)
{
    if (route.segments.size() != segments.size()) {
        return false;
    }
    QStringList taken;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (route.segments[i] == QLatin1String("{}")) {
            // "/admin/faults/" ends in an empty segment, so it does not match "/admin/faults/{}".
            if (segments[i].isEmpty()) {
                return false;
            }
            taken.append(segments[i]);
        } else if (route.segments[i] != segments[i]) {
            return false;
        }
    }
    params = taken;
    return true;
}

QCoro::Task<HttpResponse> Router::dispatch(HttpRequest request) const
{
    const QStringList segments = request.path.split(QLatin1Char('/'));
    bool pathKnown = false;
    for (const Route& route : m_routes) {
        QStringList params;
        if (!matches(route, segments, params)) {
            continue;
        }
        pathKnown = true;
        if (route.method != request.method) {
            // Another route may have the same path with the right method; if none does, pathKnown
            // makes the answer 405.
            continue;
        }
        try {
            // Moving the request is fine inside the loop, because every way on from here returns.
            auto handling = route.handler(std::move(request), std::move(params));
            HttpResponse response = co_await handling;
            co_return response;
        } catch (const HttpFailure& failure) {
            co_return failure.response();
        } catch (const std::exception& error) {
            if (m_unexpected) {
                co_return m_unexpected(error);
            }
            // The request is not echoed: its body may hold keys.
            QTextStream(stderr) << "sorvantik-server: interner Fehler: " << error.what() << Qt::endl;
            co_return HttpResponse::error(500, QStringLiteral("internal_error"));
        }
    }
    co_return HttpResponse::error(pathKnown ? 405 : 404,
                                  pathKnown ? QStringLiteral("method_not_allowed") : QStringLiteral("not_found"));
}

}  // namespace sorvantik::server
