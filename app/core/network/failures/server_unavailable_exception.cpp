/*
 * Picks the sentence by status and appends the number: 429 reads as a failed request, 503 as an
 * unreachable server.
 */
#include "app/core/network/failures/server_unavailable_exception.h"

namespace sorvantik {

ServerUnavailableException::ServerUnavailableException(int statusCode)
    : AppError(sentenceFor(statusCode) + QStringLiteral(" (HTTP %1)").arg(statusCode))
    , m_statusCode(statusCode)
{
}

QString ServerUnavailableException::sentenceFor(int statusCode)
{
    // The border is exact: 499 still counts as failed, 500 as unreachable.
    return statusCode < 500
               ? QStringLiteral("Die Anfrage ist fehlgeschlagen. Bitte in einem Moment erneut versuchen.")
               : QStringLiteral("Der Server ist gerade nicht erreichbar. Bitte in einem Moment erneut versuchen.");
}

}  // namespace sorvantik
