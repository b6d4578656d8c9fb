/*
 * Reads, writes and deletes rows of the synchronised tables as JSON records, with SQL built from
 * the registry's table bindings instead of being written per table. A call resolves the contract
 * name to quoted identifiers through address(), splits id lists into chunks, and runs on the
 * executor or write scope that DbSyncImportScope yields for the caller's scope. Upserts and
 * deletes check the table names first and then walk the registry order. An upsert tries a table as
 * one batch and falls back to single rows, so refused rows come back beside the written ones.
 */
#include "app/core/services/sync/database/db_sync_store.h"

#include "app/core/database/app_database.h"
#include "app/core/database/id_in_list.h"
#include "app/core/database/in_chunks.h"
#include "app/core/database/sqlite_code.h"
#include "app/core/database/task_outcome.h"
#include "app/core/database/upsert.h"
#include "app/core/services/sync/database/db_sync_import_scope.h"
#include "app/core/services/sync/sync_table_registry.h"
#include "packages/core/app_error.h"

#include <algorithm>

namespace sorvantik {

namespace {

// A table's SQL name and its key column, both quoted: names come from the contract only.
struct Addressed
{
    // Not owned; points at the registry's binding.
    const SyncTableBinding* binding;
    QString table;
    QString key;
    // Unquoted, for finding the key among a record's JSON members, where the quoted form would not
    // match.
    QString keyName;
};

// Turns a contract name into the parts that the SQL texts here are built from. An unknown name
// fails in at(), before any SQL exists.
Addressed address(const AppDatabase& database, const QString& tableName)
{
    const SyncTableBinding& binding = kSyncTableSpecByName().at(tableName);
    const ColumnInfo key = binding.pkColumn(database);
    return Addressed{&binding, quoteIdentifier(binding.entityName()), quoteIdentifier(key.name), key.name};
}

// Identifiers cannot be bound as parameters, so a column named by the caller enters the SQL only
// after it was found in the binding, and then quoted. Unknown columns and columns of another kind
// both throw StateError.
QString textColumn(const SyncTableBinding& binding, const QString& column)
{
    const auto found = binding.columnsByName().constFind(column);
    if (found == binding.columnsByName().cend() || found->kind != ColumnKind::text) {
        throw StateError(binding.syncTable().name + QLatin1Char('.') + column
                         + QStringLiteral(" ist keine Text-Spalte. Kennungen und Fremdschluessel des Sync sind Text."));
    }
    return quoteIdentifier(found->name);
}

// The key of an incoming row; a row without a text key has no reference and fails the call.
QString keyOf(const SyncRecordJson& record, const QString& keyName, const QString& table)
{
    const std::string member = keyName.toStdString();
    // at() is reached only for a member that exists. A key that is null or a number fails
    // is_string() and ends in the same exception as a missing one.
    if (!record.is_object() || !record.contains(member) || !record.at(member).is_string()) {
        throw FormatException(QStringLiteral("Zeile ohne Text-Kennung in ") + table);
    }
    return QString::fromStdString(record.at(member).get<std::string>());
}

// Expects text in the first column of each row; std::get throws on NULL or a number instead of
// skipping the row.
QList<QString> firstTexts(const SqlRows& rows)
{
    QList<QString> texts;
    texts.reserve(rows.size());
    for (const SqlRow& row : rows) {
        texts.append(std::get<QString>(row.at(0)));
    }
    return texts;
}

// Every name of the input first: an unknown one fails before anything is written.
template<typename ByTable>
void checkNames(const ByTable& byTable)
{
    for (const auto& entry : byTable) {
        // The result is dropped on purpose: the lookup itself is the check.
        kSyncTableSpecByName().at(entry.first);
    }
}

// Holds its arguments by reference, so they must live until the task has finished. upsertRows
// keeps them in its own frame while it waits.
QCoro::Task<void> writeTable(const DbScope& scope, const SyncTableBinding& binding, const QList<SyncRecordJson>& rows)
{
    QList<SqlStatement> statements;
    // An exception thrown while converting a record is raised inside the task. upsertRows then
    // sees a failed batch, and its single-row pass finds the record concerned.
    binding.upsertChunk(statements, rows);
    auto running = runUpserts(scope, std::move(statements));
    co_await running;
}

}  // namespace

// SQLite's extended codes carry the primary code in the low byte, and the codes listed here all
// have 19, the constraint code: 275 = 1 * 256 + 19, 2067 = 8 * 256 + 19. A constraint code that is
// not listed gives nullopt too, which makes upsertRows fail the call instead of rejecting the row.
std::optional<Unrepresentable> refusalKind(int extendedCode)
{
    switch (extendedCode) {
    case 275:
        return Unrepresentable::check;
    case 787:
        return Unrepresentable::foreignKey;
    case 1299:
        return Unrepresentable::notNull;
    // A clash on the primary key and one on another unique index are reported as the same kind.
    case 1555:
    case 2067:
        return Unrepresentable::unique;
    case 2579:
    case 3091:
        return Unrepresentable::constraint;
    default:
        return std::nullopt;
    }
}

DbSyncStore::DbSyncStore(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database))
{
}

// Uses find() where address() uses at(): here an unknown name is an answer, not a failure.
bool DbSyncStore::knowsTable(const QString& table) const
{
    return kSyncTableSpecByName().find(table) != nullptr;
}

std::optional<QStringList> DbSyncStore::columnsOf(const QString& table) const
{
    const auto binding = kSyncTableSpecByName().find(table);
    // No value means an unknown table, which callers can tell apart from an empty column list.
    if (!binding) {
        return std::nullopt;
    }
    return binding->columnsByName().keys();
}

QCoro::Task<std::optional<SyncRecordJson>> DbSyncStore::rowAsJson(SyncImportScope* scope, QString table, QString id)
{
    // This copy keeps the database alive while the coroutine is suspended, even if the store is
    // destroyed meanwhile. The other coroutines of the class do the same.
    const std::shared_ptr<AppDatabase> database = m_database;
    const Addressed target = address(*database, table);
    auto reading = DbSyncImportScope::executor(*database, scope)
                       .select(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(target.table, target.key), id);
    const SqlRows rows = co_await reading;
    if (rows.isEmpty()) {
        co_return std::nullopt;
    }
    co_return target.binding->jsonOf(rows.first());
}

// Ids without a row are simply absent from the result, and no order is requested within a chunk.
// Match records by their key, not by their position in ids.
QCoro::Task<QList<SyncRecordJson>> DbSyncStore::rowsAsJson(SyncImportScope* scope, QString table, QList<QString> ids)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const Addressed target = address(*database, table);
    QList<SyncRecordJson> records;
    for (const auto chunk : inChunks(ids)) {
        // Fresh for each chunk: idInList adds the chunk's values while it builds the text, so it
        // has to run before select, and a shared list would bind earlier values again.
        QList<SqlValue> args;
        const QString sql = QStringLiteral("SELECT * FROM %1 WHERE ").arg(target.table)
                            + idInList(target.key, QStringList(chunk.begin(), chunk.end()), args);
        auto reading = DbSyncImportScope::executor(*database, scope).select(sql, args);
        const SqlRows rows = co_await reading;
        for (const SqlRow& row : rows) {
            records.append(target.binding->jsonOf(row));
        }
    }
    co_return records;
}

// The filter column need not be unique, so one value can yield many ids and the result can be
// longer than values.
QCoro::Task<QList<QString>> DbSyncStore::idsWhere(SyncImportScope* scope, QString table, QString column,
                                                  QList<QString> values)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const Addressed target = address(*database, table);
    const QString where = textColumn(*target.binding, column);
    QList<QString> ids;
    for (const auto chunk : inChunks(values)) {
        QList<SqlValue> args;
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(target.key, target.table)
                            + idInList(where, QStringList(chunk.begin(), chunk.end()), args);
        auto reading = DbSyncImportScope::executor(*database, scope).select(sql, args);
        const SqlRows rows = co_await reading;
        ids.append(firstTexts(rows));
    }
    co_return ids;
}

// Pages through a table by key instead of by offset: the last id of one page is the next call's
// after. With keys a, b, c, d and limit 2 the pages are a, b, then c, d, then an empty one. It
// reads from the database directly and takes no import scope.
QCoro::Task<QList<QString>> DbSyncStore::idsAfter(QString table, std::optional<QString> after, int limit)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const Addressed target = address(*database, table);
    QList<SqlValue> args;
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(target.key, target.table);
    if (after) {
        sql += QStringLiteral(" WHERE %1 > ?").arg(target.key);
        args.append(*after);
    }
    sql += QStringLiteral(" ORDER BY %1 LIMIT ?").arg(target.key);
    // SQLite reads a negative LIMIT as no limit, so -1 is bound as 0 and yields no rows. Limits
    // above kChunkSize are cut to it, so a page shorter than requested does not prove that the
    // table has ended.
    args.append(qint64(std::clamp<qsizetype>(limit, 0, kChunkSize)));
    auto reading = database->select(sql, args);
    const SqlRows rows = co_await reading;
    co_return firstTexts(rows);
}

QCoro::Task<std::map<QString, QSet<QString>>> DbSyncStore::allIds(SyncImportScope* scope)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    std::map<QString, QSet<QString>> all;
    for (const auto& binding : kSyncTableSpecsInOrder()) {
        const Addressed target = address(*database, binding->syncTable().name);
        auto reading = DbSyncImportScope::executor(*database, scope)
                           .select(QStringLiteral("SELECT %1 FROM %2").arg(target.key, target.table));
        const SqlRows rows = co_await reading;
        const QList<QString> ids = firstTexts(rows);
        // A table without rows still gets an entry, with an empty set.
        all[binding->syncTable().name] = QSet<QString>(ids.begin(), ids.end());
    }
    co_return all;
}

QCoro::Task<UpsertResult> DbSyncStore::upsertRows(SyncImportScope& scope, RowsByTable rows)
{
    // The loop below walks the registry, not the input, so without this check rows under an
    // unknown name would be skipped silently.
    checkNames(rows);
    UpsertResult result;
    if (rows.empty()) {
        co_return result;
    }
    const std::shared_ptr<AppDatabase> database = m_database;
    const DbScope& write = DbSyncImportScope::of(scope);
    for (const auto& binding : kSyncTableSpecsInOrder()) {
        const QString name = binding->syncTable().name;
        const auto input = rows.find(name);
        if (input == rows.end() || input->second.isEmpty()) {
            continue;
        }
        const QList<SyncRecordJson>& records = input->second;
        const Addressed target = address(*database, name);
        // Keys are gathered before this table is written: a row without a text key fails the whole
        // call here instead of being listed as rejected.
        QList<QString> keys;
        keys.reserve(records.size());
        for (const SyncRecordJson& record : records) {
            keys.append(keyOf(record, target.keyName, name));
        }
        // Creates the entry before any write, so a table whose rows were all refused appears with
        // an empty list.
        QList<QString>& written = result.written[name];

        auto batch = settle([&] { return writeTable(write, *binding, records); });
        const TaskOutcome<void> outcome = co_await batch;
        if (!outcome.error) {
            written = keys;
            continue;
        }
        // The batch left nothing behind: one row at a time, so one unstorable row is reported
        // instead of failing the page.
        for (qsizetype i = 0; i < records.size(); ++i) {
            const RecordRef reference{keys.at(i), name};
            SqlStatement statement;
            // Conversion is kept apart from execution: a failure here belongs to the record alone
            // and has no SQLite code to classify.
            try {
                statement = binding->upsert(records.at(i));
            } catch (const std::exception&) {
                result.rejected.append(RejectedRow{reference, Unrepresentable::conversion});
                continue;
            }
            auto single = settle([&] { return write.run(statement); });
            const TaskOutcome<StatementResult> stored = co_await single;
            if (!stored.error) {
                written.append(reference.id);
                continue;
            }
            const auto code = sqliteExtendedCode(stored.error);
            const auto kind = code ? refusalKind(*code) : std::nullopt;
            // Only a refusal of the row itself may become a rejection. Code 2067 is reported as
            // unique, while busy (5) or an error without a SQLite code is thrown on and ends the
            // call.
            if (!kind) {
                std::rethrow_exception(stored.error);
            }
            result.rejected.append(RejectedRow{reference, *kind});
        }
    }
    co_return result;
}

// Collects the deletes of all tables and sends them as one batch. Ids that have no row delete
// nothing and are not reported.
QCoro::Task<void> DbSyncStore::deleteRows(SyncImportScope& scope, IdsByTable ids)
{
    checkNames(ids);
    const std::shared_ptr<AppDatabase> database = m_database;
    QList<SqlStatement> statements;
    for (const auto& binding : kSyncTableSpecsInOrder()) {
        const auto listed = ids.find(binding->syncTable().name);
        if (listed == ids.end()) {
            continue;
        }
        const Addressed target = address(*database, binding->syncTable().name);
        for (const auto chunk : inChunks(listed->second)) {
            QList<SqlValue> args;
            const QString sql = QStringLiteral("DELETE FROM %1 WHERE ").arg(target.table)
                                + idInList(target.key, QStringList(chunk.begin(), chunk.end()), args);
            statements.append(SqlStatement(StatementKind::remove, sql, args));
        }
    }
    if (statements.isEmpty()) {
        co_return;
    }
    auto running = DbSyncImportScope::of(scope).batch(statements);
    co_await running;
}

}  // namespace sorvantik
