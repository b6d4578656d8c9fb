/*
 * Empties or removes the local database and discards delivered files. clearLocalData goes through
 * clearLocalTables, then turns to the deliveries even if the tables failed. clearLocalTables
 * fetches the database from its getter and passes it to clearLocalDatabase, which chooses between
 * wiping the tables in place and removing the database altogether. A failure leaves as an
 * exception, held back where a later step still has to run.
 */
#include "app/core/teardown/local_data_wipe.h"

#include "app/core/auth/lock_providers.h"
#include "app/core/database/app_database.h"
#include "app/core/database/connection/native.h"
#include "app/core/database/schema_entities.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/teardown/teardown_providers.h"
#include "packages/injection/container.h"
#include "packages/observability/app_logger.h"

#include <QSet>

namespace sorvantik {

namespace {

QString faultName(LocalDbFault fault)
{
    // Any fault other than damaged is logged as schemaMismatch, so a newly added fault value needs
    // its own case here.
    return fault == LocalDbFault::damaged ? QStringLiteral("damaged") : QStringLiteral("schemaMismatch");
}

}  // namespace

DatabaseGetter rootDatabase(Container& root)
{
    // The container is captured by reference and must outlive the getter. The provider is read on
    // each call, not once when the getter is made.
    return [&root] { return root.read(tableAccessProvider); };
}

QCoro::Task<void> clearLocalTables(Container& root, DatabaseGetter database)
{
    const auto controller = root.read(sessionCloserProvider);
    auto restore = controller->restoreSectionEnded();
    co_await std::move(restore);
    // Reached only if the wait succeeded: when it throws, the generation stays as it was, the
    // toasts stay and no table is touched.
    controller->raiseWipeGeneration();
    root.read(toastSinkProvider)->withdrawAll();
    auto clearing = clearLocalDatabase(root, database());
    co_await std::move(clearing);
}

QCoro::Task<void> clearLocalDatabase(Container& root, std::shared_ptr<AppDatabase> database)
{
    if (const auto fault = database->health().fault()) {
        AppLogger::warn(QStringLiteral("Lokale Datenbank unbenutzbar (") + faultName(*fault)
                            + QStringLiteral(") – Tabellen können nicht geleert werden, der Bestand wird entfernt"),
                        LogArea::db);
        auto removing = removeLocalDatabase(root);
        co_await std::move(removing);
        co_return;
    }
    auto wiping = wipeAllLocalTables(database);
    co_await std::move(wiping);
}

QCoro::Task<void> wipeAllLocalTables(std::shared_ptr<AppDatabase> database)
{
    // Static, so the body lambda below can use the set without capturing it.
    static const QSet<QString> kKept{QStringLiteral("sync_context"), QStringLiteral("sync_hlc")};
    AppDatabase& db = *database;
    auto body = [](DbScope& scope) -> QCoro::Task<void> {
        // With foreign keys off, the tables can be emptied in any order, parents before children
        // included.
        for (const SchemaEntity& table : allTables()) {
            if (!kKept.contains(table.name)) {
                // Names from our own schema declarations, never from outside.
                co_await scope.execute(QStringLiteral("DELETE FROM ") + table.name);
            }
        }
        // The clock keeps its time, counter and offset, so stamps keep rising.
        co_await scope.execute(QStringLiteral(
            "UPDATE sync_hlc SET server_seen_us = NULL, watermark = NULL, conflict_ack_seq = 0 WHERE id = 1"));
        // Adds a row only to an empty table, so that the update after it has a row to change. With
        // one row present the SELECT yields nothing, and that row keeps its is_syncing value.
        co_await scope.execute(QStringLiteral(
            "INSERT INTO sync_context (is_syncing) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM sync_context)"));
        co_await scope.execute(QStringLiteral("UPDATE sync_context SET is_readonly = 0"));
    };
    // The calls nest as write, sealed, duringWipe, wipe, runWithoutOutbox, body. The lambdas
    // capture one another by reference, which holds because each enclosing coroutine awaits the
    // inner call before its frame ends.
    auto sealed = [&db, &body](DbScope& scope) -> QCoro::Task<void> {
        auto wipe = [&db, &body, &scope]() -> QCoro::Task<void> {
            co_await scope.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
            std::exception_ptr failure;
            try {
                co_await db.runWithoutOutbox(scope, body);
            } catch (...) {
                failure = std::current_exception();
            }
            co_await scope.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
            if (failure) {
                std::rethrow_exception(failure);
            }
        };
        co_await db.duringWipe(wipe);
    };
    co_await db.write(sealed);
}

QCoro::Task<void> removeLocalDatabase(Container& root)
{
    auto deleting = deleteLocalDatabase(root.read(databaseConnectionProvider));
    co_await std::move(deleting);
    // Runs only after a successful deletion; if deleting throws, the provider keeps its present
    // object.
    root.invalidate(tableAccessProvider);
    AppLogger::debug(QStringLiteral("Lokale Datenbank entfernt + tableAccessProvider erneuert"), LogArea::db);
}

QCoro::Task<void> clearLocalData(Container& root, DatabaseGetter database)
{
    std::exception_ptr tablesFailed;
    try {
        auto clearing = clearLocalTables(root, database);
        co_await std::move(clearing);
    } catch (...) {
        tablesFailed = std::current_exception();
    }
    std::exception_ptr deliveriesFailed;
    try {
        auto discarding = root.read(fileDeliveryProvider)->discardDeliveries();
        co_await std::move(discarding);
    } catch (...) {
        deliveriesFailed = std::current_exception();
    }
    if (tablesFailed) {
        if (deliveriesFailed) {
            // Only one exception can leave the function. When both parts fail, the one from the
            // tables is thrown and this log entry is the only trace of the other.
            AppLogger::error(QStringLiteral("Ausliefer-Dateien blieben liegen"), LogArea::db, deliveriesFailed);
        }
        std::rethrow_exception(tablesFailed);
    }
    if (deliveriesFailed) {
        std::rethrow_exception(deliveriesFailed);
    }
}

}  // namespace sorvantik
