#include "packages/injection/uncaught_error.h"

#include <QtGlobal>

#include <typeinfo>

namespace sorvantik {

namespace {

UncaughtErrorHandler& installedHandler()
{
    static UncaughtErrorHandler handler;
    return handler;
}

}  // namespace

void setUncaughtErrorHandler(UncaughtErrorHandler handler)
{
    installedHandler() = std::move(handler);
}

void handleUncaughtError(std::exception_ptr error) noexcept
{
    try {
        if (const auto& handler = installedHandler()) {
            handler(error);
            return;
        }
        // Only the type: the message may carry data that has no business in a log.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            qCritical("Unbehandelter Fehler im Provider-Container: %s", typeid(e).name());
        } catch (...) {
            qCritical("Unbehandelter Fehler im Provider-Container");
        }
    } catch (...) {
        // The handler itself failed; nothing is left to tell.
    }
}

}  // namespace sorvantik
