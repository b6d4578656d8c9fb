/*
 * Prepares a restored database for syncing by queueing its content as new writes. In one
 * transaction it merges the device's clock into the restored clock row, empties the old queue
 * tables, and collects the keys of all rows in the seed order. It then adds records that have
 * field clocks but no row, and hands the whole list to the outbox. The result is the number of
 * records handed over.
 */
#include "app/core/services/sync/restore_seeder.h"

#include "app/core/database/app_database.h"
#include "app/core/services/sync/database/clock_row_missing.h"
#include "app/core/services/sync/database/db_sync_import_scope.h"
#include "app/core/services/sync/database/db_sync_outbox.h"
#include "packages/observability/app_logger.h"
#include "packages/sync/sync_contract.h"
#include "packages/sync/table_order.h"

namespace sorvantik {

namespace {

// NULL counts as 0; a value that is neither NULL nor an integer throws.
int64_t integerOf(const SqlValue& value)
{
    return isNull(value) ? 0 : std::get<qint64>(value);
}

// Doubles inner quotes, so that a"b becomes "a""b" and stays a single identifier.
QString quoted(const QString& identifier)
{
    QString escaped = identifier;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

QCoro::Task<int64_t> seedIn(DbScope& scope, AppDatabase& restored, DeviceClock device)
{
    auto readingOwn = readDeviceClock(scope);
    const DeviceClock own = co_await readingOwn;
    // Floor and seen stamp each take the newer of the two sides, so the clock falls behind neither
    // the restored data nor the device. Offset, server time and conflict acknowledgement are taken
    // from the device alone.
    const Tick floor = Tick::newer(own.floor, device.floor);
    const Tick seen = Tick::newer(own.seen, device.seen);
    // The order must match the placeholders of the UPDATE below. An unset server time is bound as
    // NULL, which readDeviceClock turns back into unset.
    QList<SqlValue> clockArgs = sqlArgs(
        qint64(floor.wallUs), qint64(floor.counter), qint64(seen.wallUs), qint64(seen.counter), qint64(device.offsetUs),
        device.serverSeenUs ? SqlValue(qint64(*device.serverSeenUs)) : SqlValue(), qint64(device.conflictAckSeq));
    auto adopting = scope.update(QStringLiteral("UPDATE sync_hlc SET wall_us = ?, counter = ?, seen_wall_us = ?, "
                                                "seen_counter = ?, offset_us = ?, server_seen_us = ?, "
                                                "conflict_ack_seq = ? WHERE id = 1"),
                                 std::move(clockArgs));
    co_await adopting;
    // Has to be emptied before the queueing at the end, which fills sync_mutations_log again; done
    // later, it would delete the new entries.
    static const QStringList dropped{QStringLiteral("sync_mutations_log"), QStringLiteral("sync_debt_counts"),
                                     QStringLiteral("sync_pending_notices")};
    for (const QString& table : dropped) {
        auto removing = scope.remove(QStringLiteral("DELETE FROM ") + table);
        co_await removing;
    }

    QList<RecordRef> records;
    for (const QString& table : restoreSeedOrder()) {
        const QString key = quoted(kSyncTableByName().find(table)->primaryKey);
        auto selecting = scope.select(QStringLiteral("SELECT ") + key + QStringLiteral(" FROM ") + quoted(table));
        const SqlRows rows = co_await selecting;
        for (const SqlRow& row : rows) {
            // Rows whose key is not text are left out, as a RecordRef needs a text id.
            if (const auto* id = std::get_if<QString>(&row.at(0))) {
                records.append(RecordRef{*id, table});
            }
        }
    }
    // Records the server knew at backup time that the copy no longer holds: deleted on the server.
    for (auto table = restoreSeedOrder().crbegin(); table != restoreSeedOrder().crend(); ++table) {
        const QString key = quoted(kSyncTableByName().find(*table)->primaryKey);
        // A record with a "*" clock is already known as deleted and is left out. With clocks for
        // a, b and c, a row only for a, and "*" on c, just b is added.
        const QString sql =
            QStringLiteral("SELECT record_id FROM sync_field_clocks AS c WHERE c.table_name = ? AND NOT EXISTS "
                           "(SELECT 1 FROM ")
            + quoted(*table) + QStringLiteral(" AS t WHERE t.") + key
            + QStringLiteral(" = c.record_id) AND json_extract(c.clocks_json, '$.\"*\"') IS NULL ORDER BY record_id");
        QList<SqlValue> args = sqlArgs(*table);
        auto selecting = scope.select(sql, std::move(args));
        const SqlRows rows = co_await selecting;
        for (const SqlRow& row : rows) {
            if (const auto* id = std::get_if<QString>(&row.at(0))) {
                records.append(RecordRef{*id, *table});
            }
        }
    }

    // The deleter does nothing because the caller owns the database; the outbox must therefore not
    // outlive this call.
    DbSyncOutbox outbox(std::shared_ptr<AppDatabase>(&restored, [](AppDatabase*) {}));
    // Puts the queueing into the running transaction, together with the clock and the clean-up.
    DbSyncImportScope import(scope);
    auto queueing = outbox.enqueueAsWrites(&import, records);
    co_await queueing;
    co_return int64_t(records.size());
}

}  // namespace

// Reads the columns by position, so the SELECT list and the indexes below must change together. A
// missing row throws.
QCoro::Task<DeviceClock> readDeviceClock(const SqlExecutor& database)
{
    auto reading = database.select(
        QStringLiteral("SELECT conflict_ack_seq, wall_us, counter, offset_us, seen_wall_us, seen_counter, "
                       "server_seen_us FROM sync_hlc WHERE id = 1"));
    const SqlRows rows = co_await reading;
    if (rows.isEmpty()) {
        throwClockRowMissing();
    }
    const SqlRow& row = rows.first();
    DeviceClock clock;
    clock.conflictAckSeq = integerOf(row.at(0));
    clock.floor = Tick{integerOf(row.at(1)), integerOf(row.at(2))};
    clock.offsetUs = integerOf(row.at(3));
    clock.seen = Tick{integerOf(row.at(4)), integerOf(row.at(5))};
    // Unlike the other fields, NULL is kept as unset here, so that it differs from a real 0.
    if (!isNull(row.at(6))) {
        clock.serverSeenUs = std::get<qint64>(row.at(6));
    }
    co_return clock;
}

// Built once on first use and kept for the life of the process, so the returned reference stays
// valid. seedIn walks it forwards for existing rows and backwards for missing ones.
const QStringList& restoreSeedOrder()
{
    static const QStringList order = [] {
        QStringList names;
        for (const SyncTable& table : topologicalOrder()) {
            names.append(table.name);
        }
        return names;
    }();
    return order;
}

QCoro::Task<int64_t> RestoreSeeder::seed(AppDatabase& restored, DeviceClock device) const
{
    // The lambda only passes on to seedIn, which takes device by value, so the running coroutine
    // does not depend on the lambda's captured copy. If a step fails, the transaction fails as a
    // whole, and the old queue is not lost without a new one.
    auto seeding = restored.transaction(
        [&restored, device](DbScope& scope) -> QCoro::Task<int64_t> { return seedIn(scope, restored, device); });
    const int64_t queued = co_await seeding;
    AppLogger::debug(QStringLiteral("Restore-Seed: ") + QString::number(queued)
                         + QStringLiteral(" Datensatz/-sätze als frische Schreib-Ereignisse eingestellt"),
                     LogArea::backup);
    co_return queued;
}

}  // namespace sorvantik
