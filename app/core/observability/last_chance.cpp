/*
 * Routes errors that nothing caught to the one installed client. Errors the process survives reach
 * reportUncaught and are captured at once; std::terminate reaches onTerminate, which has the
 * client store the report and then aborts. The shared client pointer is a QPointer, so a destroyed
 * client reads as null.
 */
#include "app/core/observability/last_chance.h"

#include "app/core/observability/error_reporting_client.h"
#include "packages/injection/uncaught_error.h"

#include <QPointer>
#include <QtGlobal>

#include <cstdlib>
#include <typeinfo>

namespace sorvantik {

namespace {

QPointer<ErrorReportingClient>& installedClient()
{
    static QPointer<ErrorReportingClient> client;
    return client;
}

std::terminate_handler& previousTerminate()
{
    static std::terminate_handler previous = nullptr;
    return previous;
}

void onTerminate()
{
    // Terminate can also come without an exception, for example from destroying a joinable
    // std::thread; there is nothing to store then.
    if (auto error = std::current_exception()) {
        if (ErrorReportingClient* client = installedClient()) {
            client->keepForNextStart(error);
        }
    }
#ifndef NDEBUG
    // Development builds keep the runtime's own last words; release builds print nothing.
    if (std::terminate_handler previous = previousTerminate()) {
        previous();
    }
#endif
    // A terminate handler must not return.
    std::abort();
}

}  // namespace

void installLastChance(ErrorReportingClient* client)
{
    installedClient() = client;
    setUncaughtErrorHandler([](std::exception_ptr error) { reportUncaught(std::move(error)); });
    const std::terminate_handler previous = std::set_terminate(onTerminate);
    // On a second install the handler returned is onTerminate itself. Storing it would make
    // onTerminate call itself without end.
    if (previous != onTerminate) {
        previousTerminate() = previous;
    }
}

void uninstallLastChance(ErrorReportingClient* client)
{
    if (installedClient() == client) {
        installedClient() = nullptr;
    }
}

void reportUncaught(std::exception_ptr error) noexcept
{
    if (!error) {
        return;
    }
    if (ErrorReportingClient* client = installedClient()) {
        client->captureUncaught(std::move(error));
        return;
    }
    // No client yet: the type is all that may be written, the message might hold personal data.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        qCritical("Unbehandelter Fehler: %s", typeid(exception).name());
    } catch (...) {
        qCritical("Unbehandelter Fehler");
    }
}

void runGuarded(const std::function<void()>& work) noexcept
{
    try {
        work();
    } catch (...) {
        reportUncaught(std::current_exception());
    }
}

}  // namespace sorvantik
