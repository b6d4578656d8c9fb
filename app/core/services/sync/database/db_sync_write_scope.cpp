/*
 * Runs an import as nested callbacks: the write unit runs the preparation first, then the apply
 * step through runWithoutOutbox. The lambdas capture locals by reference, which holds because this
 * coroutine waits until the write is done.
 */
#include "app/core/services/sync/database/db_sync_write_scope.h"

#include "app/core/database/app_database.h"
#include "app/core/services/sync/database/db_sync_import_scope.h"

namespace sorvantik {

DbSyncWriteScope::DbSyncWriteScope(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database))
{
}

QCoro::Task<void> DbSyncWriteScope::runImport(std::function<QCoro::Task<void>(SyncImportScope&)> apply,
                                              std::function<QCoro::Task<void>()> prepare)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto step = [&](DbScope& scope) -> QCoro::Task<void> {
        // Lives only as long as the apply step, so apply must not keep the reference.
        DbSyncImportScope import(scope);
        auto applying = apply(import);
        co_await applying;
    };
    auto unit = [&](DbScope& scope) -> QCoro::Task<void> {
        // Preparation is optional; calling an empty std::function would throw.
        if (prepare) {
            auto preparing = prepare();
            co_await preparing;
        }
        auto importing = database->runWithoutOutbox(scope, step);
        co_await importing;
    };
    auto write = database->write(unit);
    co_await write;
}

}  // namespace sorvantik
