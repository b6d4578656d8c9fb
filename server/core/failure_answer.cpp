/*
 * Turns an exception that got past the handlers into the response the client receives, checking
 * the two store faults by type first and treating whatever is left as an internal error whose
 * details go to stderr, not to the client.
 */
#include "server/core/failure_answer.h"

#include "server/store/store_faults.h"

#include <QTextStream>

namespace sorvantik::server {

HttpResponse failureAnswer(const std::exception& error)
{
    if (dynamic_cast<const StoreUnavailable*>(&error)) {
        return HttpResponse::error(503, QStringLiteral("database_unavailable")).withHeader("Retry-After", "5");
    }
    if (dynamic_cast<const StoreFull*>(&error)) {
        return HttpResponse::error(503, QStringLiteral("storage_full")).withHeader("Retry-After", "60");
    }
    // The request is not echoed: its body may hold keys.
    QTextStream(stderr) << "sorvantik-server: interner Fehler: " << error.what() << Qt::endl;
    return HttpResponse::error(500, QStringLiteral("internal_error"));
}

}  // namespace sorvantik::server
