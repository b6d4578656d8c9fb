/*
 * Books records that an import could not take over, and counts device events until they are
 * delivered. A debt enters through record, which reports the newly owed ones, and leaves through
 * settle; rowOf and causeOf translate between the cause variant and the table's columns. Methods
 * with a scope run their statements in the import's write, so they see what it has already
 * changed. Counters follow a separate cycle: count adds up, pendingCounts reads a limited portion,
 * and countsDelivered subtracts exactly what was sent.
 */
#include "app/core/services/sync/database/db_sync_debts.h"

#include "app/core/database/app_database.h"
#include "app/core/database/id_in_list.h"
#include "app/core/database/in_chunks.h"
#include "app/core/database/tables/sync_import_debts_table.h"
#include "app/core/database/upsert.h"
#include "app/core/services/sync/database/db_sync_import_scope.h"
#include "packages/core/app_error.h"

#include <set>

namespace sorvantik {

namespace {

// Fills one of the two optional columns, depending on the cause: missingParents for
// ParentsMissing, detail for NotRepresentable. The other stays empty, and causeOf relies on the
// reason text to know which one to read.
db::SyncImportDebt rowOf(const ImportDebt& debt, const QString& build)
{
    db::SyncImportDebt row{debt.record.table, debt.record.id, toWire(debtReasonOf(debt.cause)), {}, {}, build};
    if (const auto* missing = std::get_if<ParentsMissing>(&debt.cause)) {
        row.missingParents = encodeRowRefs(missing->parents);
    } else {
        // std::get throws if the variant holds neither of the two causes, so a new kind of cause
        // needs its own branch here and in causeOf.
        row.detail = toWire(std::get<NotRepresentable>(debt.cause).kind);
    }
    return row;
}

// Reverses rowOf. A row whose reason does not come with its matching column throws
// FormatException, which makes the whole read in all fail instead of skipping that row.
DebtCause causeOf(const db::SyncImportDebt& row)
{
    switch (fromWire<DebtReason>(row.reason)) {
    case DebtReason::parentsMissing:
        if (!row.missingParents) {
            throw FormatException(QStringLiteral("Schuld ohne fehlende Eltern"));
        }
        return ParentsMissing{decodeRowRefs(*row.missingParents)};
    case DebtReason::notRepresentable:
        if (!row.detail) {
            throw FormatException(QStringLiteral("Schuld ohne Art"));
        }
        return NotRepresentable{fromWire<Unrepresentable>(*row.detail)};
    }
    throw FormatException(QStringLiteral("Unbekannter Schuld-Grund"));
}

}  // namespace

DbSyncDebts::DbSyncDebts(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database))
{
}

// Writes every given debt again, with its current cause and build, but returns just those whose
// record was not owed before. With A already booked, recording A and B rewrites both and returns B
// alone.
QCoro::Task<QList<ImportDebt>> DbSyncDebts::record(SyncImportScope& scope, QList<ImportDebt> debts, QString build)
{
    if (debts.isEmpty()) {
        co_return QList<ImportDebt>{};
    }
    const DbScope& write = DbSyncImportScope::of(scope);
    std::map<QString, QStringList> idsPerTable;
    for (const ImportDebt& debt : debts) {
        idsPerTable[debt.record.table].append(debt.record.id);
    }
    // This has to be read before the batch runs: after the upsert every record would count as owed
    // and nothing would be reported as newly arisen.
    std::set<RecordRef> owed;
    for (const auto& [table, ids] : idsPerTable) {
        for (const auto chunk : inChunks(ids)) {
            // The table name goes in first because it belongs to the first placeholder; idInList
            // then appends the ids of the chunk while it builds the text.
            QList<SqlValue> args{table};
            const QString sql = QStringLiteral("SELECT record_id FROM sync_import_debts WHERE table_name = ? AND ")
                                + idInList(QStringLiteral("record_id"), QStringList(chunk.begin(), chunk.end()), args);
            auto reading = write.select(sql, args);
            const SqlRows rows = co_await reading;
            for (const SqlRow& row : rows) {
                // RecordRef takes the id first and the table second. Both are strings, so a swap
                // would compile and the lookup in owed would silently miss.
                owed.insert(RecordRef{row.text(QStringLiteral("record_id")), table});
            }
        }
    }
    QList<SqlStatement> statements;
    QList<ImportDebt> arisen;
    for (const ImportDebt& debt : debts) {
        statements.append(upsertStatement<db::SyncImportDebtsTable>(rowOf(debt, build)));
        if (!owed.contains(debt.record)) {
            arisen.append(debt);
        }
    }
    auto running = write.batch(statements);
    co_await running;
    co_return arisen;
}

// Deletes the debts of the given records and returns the number removed per table. Tables where
// nothing was removed are absent from the result, so an empty map means that no debt was settled.
QCoro::Task<std::map<QString, int64_t>> DbSyncDebts::settle(SyncImportScope& scope,
                                                            std::map<QString, QList<QString>> recordIds)
{
    const DbScope& write = DbSyncImportScope::of(scope);
    std::map<QString, int64_t> removed;
    for (const auto& [table, ids] : recordIds) {
        // Mostly nothing is owed: one look saves the statements over every id of a page.
        auto looking =
            write.select(QStringLiteral("SELECT 1 FROM sync_import_debts WHERE table_name = ? LIMIT 1"), table);
        if ((co_await looking).isEmpty()) {
            continue;
        }
        int64_t total = 0;
        for (const auto chunk : inChunks(ids)) {
            QList<SqlValue> args{table};
            const QString sql = QStringLiteral("DELETE FROM sync_import_debts WHERE table_name = ? AND ")
                                + idInList(QStringLiteral("record_id"), QStringList(chunk.begin(), chunk.end()), args);
            auto deleting = write.remove(sql, args);
            total += co_await deleting;
        }
        if (total > 0) {
            removed[table] = total;
        }
    }
    co_return removed;
}

QCoro::Task<QList<BookedDebt>> DbSyncDebts::all(SyncImportScope* scope)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto reading =
        DbSyncImportScope::executor(*database, scope)
            .select(QStringLiteral("SELECT * FROM sync_import_debts ORDER BY table_name ASC, record_id ASC"));
    const SqlRows rows = co_await reading;
    QList<BookedDebt> booked;
    booked.reserve(rows.size());
    for (const SqlRow& row : rows) {
        const db::SyncImportDebt debt = db::SyncImportDebtsTable::map(row);
        booked.append(BookedDebt{ImportDebt{RecordRef{debt.recordId, debt.entityTable}, causeOf(debt)}, debt.build});
    }
    co_return booked;
}

// Collects the pairs of table and kind that were booked as not representable under this very
// build; debts booked by another build are left out. The filter on reason also matters for
// reading, because rowOf fills detail for that reason alone.
QCoro::Task<UnrepresentablePairs> DbSyncDebts::unrepresentableIn(SyncImportScope* scope, QString build)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto reading = DbSyncImportScope::executor(*database, scope)
                       .select(QStringLiteral("SELECT DISTINCT table_name, detail FROM sync_import_debts "
                                              "WHERE build = ? AND reason = ?"),
                               build, toWire(DebtReason::notRepresentable));
    const SqlRows rows = co_await reading;
    UnrepresentablePairs pairs;
    for (const SqlRow& row : rows) {
        pairs.emplace(row.text(QStringLiteral("table_name")),
                      fromWire<Unrepresentable>(row.text(QStringLiteral("detail"))));
    }
    co_return pairs;
}

QCoro::Task<void> DbSyncDebts::count(SyncImportScope& scope, DeviceCounts counts)
{
    const DbScope& write = DbSyncImportScope::of(scope);
    for (const auto& [key, amount] : counts) {
        // Adds to an existing counter instead of replacing it: with 3 stored, counting 2 more
        // gives 5.
        auto adding = write.insert(QStringLiteral("INSERT INTO sync_debt_counts (event, table_name, amount) VALUES "
                                                  "(?, ?, ?) ON CONFLICT (event, table_name) DO UPDATE SET "
                                                  "amount = amount + excluded.amount"),
                                   toWire(key.first), key.second, qint64(amount));
        co_await adding;
    }
}

// Reads at most limit counters in a fixed order and leaves them in place. They go away through
// countsDelivered, so a failed delivery loses nothing.
QCoro::Task<DeviceCounts> DbSyncDebts::pendingCounts(int limit)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto reading = database->select(
        QStringLiteral("SELECT event, table_name, amount FROM sync_debt_counts ORDER BY event ASC, table_name ASC "
                       "LIMIT ?"),
        qint64(limit));
    const SqlRows rows = co_await reading;
    DeviceCounts counts;
    for (const SqlRow& row : rows) {
        counts[{fromWire<DeviceCounterEvent>(row.text(QStringLiteral("event"))),
                row.text(QStringLiteral("table_name"))}] = row.integer(QStringLiteral("amount"));
    }
    co_return counts;
}

QCoro::Task<void> DbSyncDebts::countsDelivered(DeviceCounts counts)
{
    if (counts.empty()) {
        co_return;
    }
    const std::shared_ptr<AppDatabase> database = m_database;
    // Counts that arose while the request was under way stay as the remainder.
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        for (const auto& [key, delivered] : counts) {
            const QString event = toWire(key.first);
            // Deleting comes before lowering. With 5 stored and 3 delivered, the delete does not
            // match and the update leaves 2; in the reverse order the remainder 2 would satisfy
            // amount <= 3 and be lost. With 3 stored, the row is deleted and the update finds
            // nothing.
            auto deleting = scope.remove(
                QStringLiteral("DELETE FROM sync_debt_counts WHERE event = ? AND table_name = ? AND amount <= ?"),
                event, key.second, qint64(delivered));
            co_await deleting;
            auto lowering = scope.update(
                QStringLiteral("UPDATE sync_debt_counts SET amount = amount - ? WHERE event = ? AND table_name = ?"),
                qint64(delivered), event, key.second);
            co_await lowering;
        }
    };
    auto transaction = database->transaction(write);
    co_await transaction;
}

}  // namespace sorvantik
