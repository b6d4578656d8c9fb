/*
 * Shuts down in a fixed order: queued view writes, then the root container, then the database
 * connection. The detached closeConnection() and shutDownRoot() share a Closing, through which the
 * coroutine reports its end and stops the waiting loop. The two waits are each given the full
 * timeoutMs.
 */
#include "app/root/root_shutdown.h"

#include "app/core/database/connection/db_connection.h"
#include "app/core/providers/core_providers.h"
#include "app/core/result/serial_writes.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

#include <QEventLoop>
#include <QTimer>

namespace sorvantik {

namespace {

struct Closing
{
    bool done = false;
    QEventLoop* loop = nullptr;
};

// The state is shared: after a time-out the close may still end later.
QCoro::Task<void> closeConnection(std::shared_ptr<DbConnection> connection, std::shared_ptr<Closing> closing)
{
    std::exception_ptr failure;
    try {
        co_await connection->close();
    } catch (...) {
        failure = std::current_exception();
    }
    closing->done = true;
    if (closing->loop) {
        closing->loop->quit();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace

void shutDownRoot(Container& root, int timeoutMs)
{
    // Writes screens queued before they closed finish while their session and database remain.
    if (!PendingViewWrites::instance().finish(timeoutMs)) {
        AppLogger::warn(QStringLiteral("Offene Schreibvorgänge beim Beenden nicht rechtzeitig fertig"), LogArea::db);
    }
    // Fetched before dispose() and only if the provider already exists, so that quitting does not
    // create one; the shared pointer keeps the connection usable after the container is disposed.
    const std::shared_ptr<DbConnection> connection =
        root.exists(databaseConnectionProvider) ? root.read(databaseConnectionProvider)->current() : nullptr;
    root.dispose();
    if (!connection) {
        return;
    }
    const auto closing = std::make_shared<Closing>();
    detach(closeConnection(connection, closing), LogArea::db, QStringLiteral("Datenbank beim Beenden schließen"));
    // A close that finished without suspending found no loop to quit, so entering one now would
    // wait out the whole time-out.
    if (closing->done) {
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    closing->loop = &loop;
    loop.exec();
    closing->loop = nullptr;
    if (!closing->done) {
        AppLogger::warn(QStringLiteral("Datenbank beim Beenden nicht rechtzeitig geschlossen"), LogArea::db);
    }
}

}  // namespace sorvantik
