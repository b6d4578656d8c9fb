/*
 * Builds the error for a failed sync request: any stored exception becomes message text, and the
 * exception is kept together with its stack.
 */
#include "packages/sync/sync_transport_failure.h"

namespace sorvantik {

namespace {

QString causeText(const std::exception_ptr& cause)
{
    if (!cause) {
        return QStringLiteral("unbekannter Fehler");
    }
    try {
        std::rethrow_exception(cause);
    } catch (const AppError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("unbekannter Fehler");
}

}  // namespace

// The base class reads cause before the move empties it; m_causeStack reads m_cause, so m_cause
// must stay declared first.
SyncTransportFailure::SyncTransportFailure(std::exception_ptr cause)
    : AppError(QStringLiteral("SyncTransportFailure: ") + causeText(cause))
    , m_cause(std::move(cause))
    , m_causeStack(carriedStackTrace(m_cause))
{
}

}  // namespace sorvantik
