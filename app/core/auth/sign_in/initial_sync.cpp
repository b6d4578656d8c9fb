/*
 * Runs a session's first synchronisation and turns any exception into a log entry, so the awaiting
 * sign-in or key set-up continues either way.
 */
#include "app/core/auth/sign_in/initial_sync.h"

#include "app/core/providers/sync/sync_providers.h"
#include "packages/injection/container.h"
#include "packages/observability/app_logger.h"

namespace sorvantik {

QCoro::Task<void> runInitialSync(SessionContainer container, QString failureLog)
{
    try {
        // Looked up inside the try, so a missing engine is logged like a failed synchronisation.
        const auto orchestrator = container->read(syncServiceProvider);
        auto syncing = orchestrator->performSync();
        co_await std::move(syncing);
    } catch (...) {
        AppLogger::warn(failureLog, LogArea::auth, std::current_exception());
    }
}

}  // namespace sorvantik
