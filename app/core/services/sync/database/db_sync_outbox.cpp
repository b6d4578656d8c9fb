/*
 * Manages the log of local changes waiting to be sent. Entries are read through dueEntries;
 * afterwards markSynced removes the accepted rows, while applyRejections folds refused ones into a
 * single row that is failed or quarantined, and rearm can set quarantined rows back to pending.
 * Steps that belong together share one transaction, so a crash cannot separate them. The clock row
 * sync_hlc is tied to the log: enqueueAsWrites takes capture stamps from it, and markSynced saves
 * the newest stamp there before the rows disappear.
 */
#include "app/core/services/sync/database/db_sync_outbox.h"

#include "app/core/database/app_database.h"
#include "app/core/database/id_in_list.h"
#include "app/core/database/in_chunks.h"
#include "app/core/database/sync_triggers.h"
#include "app/core/database/tables/sync_mutations_log_table.h"
#include "app/core/database/watch/watch_guard.h"
#include "app/core/services/sync/database/db_sync_import_scope.h"
#include "packages/sync/outbox/mutation_units.h"
#include "packages/sync/outbox/outbox_operation.h"
#include "packages/sync/sync_contract.h"

#include "packages/schema/column.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace sorvantik {

namespace {

using LogRow = db::SyncMutationsLogData;

// Uses the enum value as an index, so the names must stand in the order of the enumerators. The
// queries in this class spell out 'pending', 'failed' and 'quarantined' and have to match these
// names.
QString statusText(OutboxStatus status)
{
    return toQString(EnumNames<OutboxStatus>::names.at(std::size_t(status)));
}

// The operation text is checked while reading: an unknown one fails the whole read.
OutboxEntry entryOf(const LogRow& row)
{
    static_cast<void>(fromWire<OutboxOperation>(row.operationType));
    const auto changed = parseLogChangedFields(row.changedFields);
    return OutboxEntry{row.id,
                       row.entityTable,
                       row.recordId,
                       changed,
                       Tick{row.captureWallUs, row.captureCounter},
                       parseLogFieldCaptures(row.fieldCaptures, changed)};
}

QList<LogRow> logRows(const SqlRows& rows)
{
    QList<LogRow> list;
    list.reserve(rows.size());
    for (const SqlRow& row : rows) {
        list.append(db::SyncMutationsLogTable::map(row));
    }
    return list;
}

QList<OutboxEntry> entriesOf(const SqlRows& rows)
{
    QList<OutboxEntry> entries;
    entries.reserve(rows.size());
    for (const LogRow& row : logRows(rows)) {
        entries.append(entryOf(row));
    }
    return entries;
}

// "*" for the whole row, else the columns as a JSON list in ascending order.
QString changedFieldsText(const std::optional<ColumnSet>& fields)
{
    if (!fields) {
        return QStringLiteral("*");
    }
    QJsonArray list;
    for (const QString& column : *fields) {
        list.append(column);
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// The newest stamp among the rows' ticks and field captures.
std::optional<Tick> newestStamp(const SqlRows& rows)
{
    // Stays empty when there are no rows, which tells markSynced that there is no stamp to save.
    std::optional<Tick> newest;
    const auto consider = [&newest](const Tick& tick) {
        if (!newest || tick > *newest) {
            newest = tick;
        }
    };
    for (const SqlRow& row : rows) {
        consider(Tick{row.integer(QStringLiteral("capture_wall_us")), row.integer(QStringLiteral("capture_counter"))});
        // Single fields can carry their own capture stamps, and one of them may be newer than the
        // row's tick, so both are considered.
        if (const auto captures =
                parseLogFieldCaptures(row.optionalText(QStringLiteral("field_captures")), std::nullopt)) {
            for (const auto& [column, tick] : *captures) {
                consider(tick);
            }
        }
    }
    return newest;
}

const QString kSelectLog = QStringLiteral("SELECT * FROM sync_mutations_log ");

}  // namespace

DbSyncOutbox::DbSyncOutbox(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database))
{
}

// Pending rows are due at once, failed ones when their retry time has come: at 1000 seconds a row
// set to 1000 is due and one set to 1001 is not. A failed row without a retry time and a
// quarantined row are not returned. Ordering by rowid puts the lower rowids first when the limit
// cuts the list.
QCoro::Task<QList<OutboxEntry>> DbSyncOutbox::dueEntries(int limit, Instant now)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto reading = database->select(kSelectLog
                                        + QStringLiteral("WHERE status = 'pending' OR (status = 'failed' AND "
                                                         "next_retry_at IS NOT NULL AND next_retry_at <= ?) "
                                                         "ORDER BY rowid LIMIT ?"),
                                    qint64(now.epochSeconds()), qint64(limit));
    const SqlRows rows = co_await reading;
    co_return entriesOf(rows);
}

QCoro::Task<QList<OutboxEntry>> DbSyncOutbox::allEntries(SyncImportScope* scope)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    // Inside an import this reads through the write's scope, so rows already discarded by the same
    // import no longer appear.
    auto reading = DbSyncImportScope::executor(*database, scope).select(kSelectLog + QStringLiteral("ORDER BY rowid"));
    const SqlRows rows = co_await reading;
    co_return entriesOf(rows);
}

QCoro::Task<bool> DbSyncOutbox::hasEntries()
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto reading = database->select(QStringLiteral("SELECT EXISTS (SELECT 1 FROM sync_mutations_log) AS any_row"));
    const SqlRows rows = co_await reading;
    // SELECT EXISTS yields one row even for an empty table, so first() has something to read.
    co_return rows.first().integer(QStringLiteral("any_row")) != 0;
}

// Counts everything that is not pending, which takes in failed rows still awaiting a retry as well
// as quarantined ones.
QCoro::Task<int64_t> DbSyncOutbox::countOpenErrors()
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto reading =
        database->select(QStringLiteral("SELECT COUNT(*) AS open FROM sync_mutations_log WHERE status != 'pending'"));
    const SqlRows rows = co_await reading;
    co_return rows.first().integer(QStringLiteral("open"));
}

// Removes accepted rows, but first carries their newest stamp over to the clock row, because the
// log rows holding it are about to go. Both happen in one transaction, so the stamp cannot be lost
// between the two steps.
QCoro::Task<void> DbSyncOutbox::markSynced(QList<QString> outboxIds)
{
    if (outboxIds.isEmpty()) {
        co_return;
    }
    const std::shared_ptr<AppDatabase> database = m_database;
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        for (const auto chunk : inChunks(outboxIds)) {
            const QStringList ids(chunk.begin(), chunk.end());
            // The list is filled while the text is built: both before the call.
            QList<SqlValue> readArgs;
            const QString readSql =
                QStringLiteral("SELECT capture_wall_us, capture_counter, field_captures FROM sync_mutations_log WHERE ")
                + idInList(QStringLiteral("id"), ids, readArgs);
            auto reading = scope.select(readSql, readArgs);
            const SqlRows rows = co_await reading;
            if (const auto newest = newestStamp(rows)) {
                // Raises the seen stamp and does not lower it, comparing the wall time first and
                // the counter on a tie. With (100, 5) stored, (100, 7) and (101, 0) replace it,
                // while (90, 50) matches no row, which is no error here. The counter is stored as
                // 9999 at most.
                auto raising = scope.update(
                    QStringLiteral("UPDATE sync_hlc SET seen_wall_us = ?1, seen_counter = MIN(?2, 9999) WHERE id = 1 "
                                   "AND (?1 > seen_wall_us OR (?1 = seen_wall_us AND ?2 > seen_counter))"),
                    qint64(newest->wallUs), qint64(newest->counter));
                co_await raising;
            }
            QList<SqlValue> args;
            const QString deleteSql =
                QStringLiteral("DELETE FROM sync_mutations_log WHERE ") + idInList(QStringLiteral("id"), ids, args);
            auto deleting = scope.remove(deleteSql, args);
            co_await deleting;
        }
    };
    auto transaction = database->transaction(write);
    co_await transaction;
}

// Handles each rejected mutation by merging its log rows into one keeper row, which then carries
// the new status, strike count, retry time and error. Returns the mutations that ended up
// quarantined, and does so after the transaction has completed, so a failed write reports none.
QCoro::Task<QList<QuarantinedMutation>> DbSyncOutbox::applyRejections(std::map<QString, QList<QString>> outboxIds,
                                                                      Instant now,
                                                                      QList<std::pair<QString, QString>> reasons)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    QList<QuarantinedMutation> quarantined;
    // One transaction: a crash halfway would otherwise leave the record with rows folded twice.
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        for (const auto& [mutationId, reason] : reasons) {
            // A mutation without listed rows, or with an empty list, is taken to be a single log
            // row whose id is the mutation id.
            const auto listed = outboxIds.find(mutationId);
            const QStringList ids = listed != outboxIds.end() && !listed->second.isEmpty() ? QStringList(listed->second)
                                                                                           : QStringList{mutationId};
            QList<SqlValue> args;
            const QString readSql = kSelectLog + QStringLiteral("WHERE ") + idInList(QStringLiteral("id"), ids, args)
                                    + QStringLiteral(" ORDER BY rowid");
            auto reading = scope.select(readSql, args);
            const SqlRows readRows = co_await reading;
            const QList<LogRow> read = logRows(readRows);
            // The rows may be gone by the time the answer arrives; then there is nothing left to
            // mark.
            if (read.isEmpty()) {
                continue;
            }
            const LogRow& first = read.first();
            // Looks for a row of the same record that was rejected earlier. It becomes the keeper,
            // so its retry count continues and the record's refused changes gather in one place;
            // otherwise the first of the rows just read takes that role.
            auto readingKeeper = scope.select(
                kSelectLog + QStringLiteral("WHERE table_name = ? AND record_id = ? AND status != 'pending'"),
                first.entityTable, first.recordId);
            const SqlRows keeperRows = co_await readingKeeper;
            const QList<LogRow> existing = logRows(keeperRows);
            const LogRow keeper = existing.isEmpty() ? first : existing.first();

            QList<OutboxEntry> entries{entryOf(keeper)};
            QList<SqlValue> others;
            QStringList otherIds;
            // The keeper may itself be among the rows read. It is already in entries, and skipping
            // it keeps it from being merged twice and from being deleted below. With keeper K and
            // rows A and B, all three are merged, K is updated, and A and B are deleted.
            for (const LogRow& row : read) {
                if (row.id != keeper.id) {
                    entries.append(entryOf(row));
                    otherIds.append(row.id);
                }
            }
            const CollapsedCapture merged = collapseCaptures(entries);
            // Strikes build on the keeper's count, not on those of the rows merged into it.
            const OutboxTransition transition = transitionOnReject(keeper.retryCount, now, reason);
            // Without a next retry time NULL is stored, and dueEntries then leaves the row alone.
            const std::optional<qint64> retryAt =
                transition.nextRetryAt ? std::optional<qint64>(transition.nextRetryAt->epochSeconds()) : std::nullopt;
            auto updating = scope.update(
                QStringLiteral("UPDATE sync_mutations_log SET operation_type = ?, changed_fields = ?, "
                               "capture_wall_us = ?, capture_counter = ?, field_captures = ?, status = ?, "
                               "retry_count = ?, next_retry_at = ?, last_error = ? WHERE id = ?"),
                read.last().operationType, changedFieldsText(merged.fields), qint64(merged.tick.wallUs),
                qint64(merged.tick.counter), encodeLogFieldCaptures(merged.captures), statusText(transition.status),
                qint64(transition.strikes), retryAt, transition.lastError, keeper.id);
            co_await updating;
            if (!otherIds.isEmpty()) {
                const QString deleteSql = QStringLiteral("DELETE FROM sync_mutations_log WHERE ")
                                          + idInList(QStringLiteral("id"), otherIds, others);
                auto deleting = scope.remove(deleteSql, others);
                co_await deleting;
            }
            if (transition.status == OutboxStatus::quarantined) {
                quarantined.append(
                    QuarantinedMutation{first.entityTable, first.recordId, transition.strikes, transition.lastError});
            }
        }
    };
    auto transaction = database->transaction(write);
    co_await transaction;
    co_return quarantined;
}

// Drops the records' log rows whatever their status, inside the import's write, so the deletion
// stands or falls with the import.
QCoro::Task<void> DbSyncOutbox::discardFor(SyncImportScope& scope, QString table, QList<QString> recordIds)
{
    const DbScope& write = DbSyncImportScope::of(scope);
    for (const auto chunk : inChunks(recordIds)) {
        QList<SqlValue> args{table};
        const QString sql = QStringLiteral("DELETE FROM sync_mutations_log WHERE table_name = ? AND ")
                            + idInList(QStringLiteral("record_id"), QStringList(chunk.begin(), chunk.end()), args);
        auto deleting = write.remove(sql, args);
        co_await deleting;
    }
}

// Yields one cause per quarantined row in rowid order, so equal causes appear repeatedly.
Stream<QList<QuarantineCause>> DbSyncOutbox::quarantineCauses()
{
    return watchGuarded<QuarantineCause>(
        *m_database,
        QStringLiteral("SELECT last_error FROM sync_mutations_log WHERE status = 'quarantined' ORDER BY rowid"), {},
        [](const SqlRow& row) { return quarantineCauseOf(row.optionalText(QStringLiteral("last_error"))); });
}

// Sets the quarantined rows whose cause the predicate accepts back to pending and returns how
// many, or 0 if none qualify. Retry count, retry time and error are cleared, so dueEntries can
// return them at once and a new rejection starts counting from zero. Choosing and updating share a
// transaction, so no other write can change the chosen rows in between.
QCoro::Task<int64_t> DbSyncOutbox::rearm(std::function<bool(QuarantineCause)> accept)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    int64_t rearmed = 0;
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        auto reading = scope.select(QStringLiteral(
            "SELECT id, last_error FROM sync_mutations_log WHERE status = 'quarantined' ORDER BY rowid"));
        const SqlRows rows = co_await reading;
        QStringList ids;
        for (const SqlRow& row : rows) {
            if (accept(quarantineCauseOf(row.optionalText(QStringLiteral("last_error"))))) {
                ids.append(row.text(QStringLiteral("id")));
            }
        }
        if (ids.isEmpty()) {
            co_return;
        }
        QList<SqlValue> args;
        const QString sql = QStringLiteral("UPDATE sync_mutations_log SET status = 'pending', retry_count = 0, "
                                           "next_retry_at = NULL, last_error = NULL WHERE ")
                            + idInList(QStringLiteral("id"), ids, args);
        auto updating = scope.update(sql, args);
        co_await updating;
        rearmed = ids.size();
    };
    auto transaction = database->transaction(write);
    co_await transaction;
    co_return rearmed;
}

// Passes on a signal without content when an update touches a table relevant to sync. Errors and
// the end of the source stream are forwarded too.
Stream<std::monostate> DbSyncOutbox::changes()
{
    const Stream<QSet<QString>> updates = m_database->tableUpdates();
    return Stream<std::monostate>::create([updates](StreamSink<std::monostate> sink) -> std::function<void()> {
        auto subscription = std::make_shared<Subscription>(updates.listen(
            [sink](const QSet<QString>& tables) {
                for (const QString& table : tables) {
                    if (syncRelevantTables().contains(table)) {
                        sink.add(std::monostate{});
                        // One signal per update is enough: a set with two relevant tables still
                        // emits once.
                        return;
                    }
                }
            },
            [sink](std::exception_ptr error) { sink.addError(std::move(error)); }, [sink] { sink.close(); }));
        // The subscription sits in a shared_ptr so that the returned function keeps it alive until
        // it is cancelled.
        return [subscription] { subscription->cancel(); };
    });
}

// Logs whole records as if they had just been written, either within an import or, with a null
// scope, directly on the database.
QCoro::Task<void> DbSyncOutbox::enqueueAsWrites(SyncImportScope* scope, QList<RecordRef> records)
{
    if (records.isEmpty()) {
        co_return;
    }
    const std::shared_ptr<AppDatabase> database = m_database;
    QList<SqlStatement> statements;
    statements.reserve(records.size() * 2);
    const QString tick = captureTick();
    // The stamp is read from sync_hlc while the insert runs, not when the statement is built. The
    // id is made of 16 random bytes written as 32 lowercase hex digits, and the status is left to
    // the column's default.
    const QString insert = QStringLiteral(
        "INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, "
        "capture_counter) VALUES (lower(hex(randomblob(16))), ?, ?, 'INSERT', ?, (SELECT wall_us FROM sync_hlc WHERE "
        "id = 1), (SELECT counter FROM sync_hlc WHERE id = 1))");
    for (const RecordRef& record : records) {
        // The tick statement has to precede its insert, which reads the clock row it works on.
        // Repeating it per record, so that three records make six statements, keeps one stamp from
        // being taken for the whole list.
        statements.append(SqlStatement(StatementKind::update, tick));
        statements.append(
            SqlStatement(StatementKind::insert, insert, sqlArgs(record.table, record.id, QStringLiteral("*"))));
    }
    auto running = DbSyncImportScope::executor(*database, scope).batch(statements);
    co_await running;
}

}  // namespace sorvantik
