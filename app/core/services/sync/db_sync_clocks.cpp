/*
 * Stores the clocks of a record's fields as one JSON object per row of sync_field_clocks, found by
 * table name and record id. A seen deletion uses the same row, with a single "*" clock and the
 * time it was seen in seen_deletion_us. Reads decode the JSON into maps by record id, and the
 * writing methods need an import scope. Recording deletions first reads what is stored and then
 * writes only what moves forward.
 */
#include "app/core/services/sync/db_sync_clocks.h"

#include "app/core/database/app_database.h"
#include "app/core/database/id_in_list.h"
#include "app/core/database/in_chunks.h"
#include "app/core/database/tables/sync_field_clocks_table.h"
#include "app/core/database/upsert.h"
#include "app/core/services/sync/db_sync_import_scope.h"
#include "packages/core/app_error.h"
#include "packages/sync/parsed_hlc.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace sorvantik {

namespace {

// The member that holds a deletion's clock. The restore seeder spells out the same name in its
// SQL, so both have to change together.
const QString kStar = QStringLiteral("*");

// Strict on purpose: one value that is not text fails the whole object, so no field silently loses
// its clock. "{}" is valid and gives an empty map.
FieldClockMap decodeClocks(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        throw FormatException(QStringLiteral("Feld-Uhren sind kein JSON-Objekt."));
    }
    FieldClockMap clocks;
    const QJsonObject object = document.object();
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (!member.value().isString()) {
            throw FormatException(QStringLiteral("Feld-Uhr ist kein Text: ") + member.key());
        }
        clocks.emplace(member.key(), member.value().toString());
    }
    return clocks;
}

QString encodeClocks(const FieldClockMap& clocks)
{
    QJsonObject object;
    for (const auto& [column, clock] : clocks) {
        object.insert(column, clock);
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The map is keyed by record id alone, so the rows passed in must all belong to one table.
void addRows(ClocksById& clocks, const SqlRows& rows)
{
    for (const SqlRow& row : rows) {
        clocks[row.text(QStringLiteral("record_id"))] = decodeClocks(row.text(QStringLiteral("clocks_json")));
    }
}

// The lookup query binds one table name at a time, so the records are grouped by table first;
// their values are not needed for that.
std::map<QString, QStringList> idsPerTable(const auto& records)
{
    std::map<QString, QStringList> grouped;
    for (const auto& [record, value] : records) {
        grouped[record.table].append(record.id);
    }
    return grouped;
}

struct SeenDeletion
{
    QString clock;
    // Microseconds since the epoch, as in the seen_deletion_us column.
    qint64 seenUs = 0;
};

}  // namespace

DbSyncClocks::DbSyncClocks(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database))
{
}

// Records without stored clocks are missing from the result rather than present with an empty map.
QCoro::Task<ClocksById> DbSyncClocks::clocksFor(SyncImportScope* scope, QString table, QList<QString> recordIds)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    ClocksById clocks;
    for (const auto chunk : inChunks(recordIds)) {
        // The table name goes in first because its placeholder stands before those of the id list.
        QList<SqlValue> args{table};
        const QString sql =
            QStringLiteral("SELECT record_id, clocks_json FROM sync_field_clocks WHERE table_name = ? AND ")
            + idInList(QStringLiteral("record_id"), QStringList(chunk.begin(), chunk.end()), args);
        auto reading = DbSyncImportScope::executor(*database, scope).select(sql, args);
        const SqlRows rows = co_await reading;
        addRows(clocks, rows);
    }
    co_return clocks;
}

// Reads at most kChunkSize records in id order. Pass the greatest id of one page as after to get
// the next; an empty page marks the end.
QCoro::Task<ClocksById> DbSyncClocks::page(QString table, std::optional<QString> after)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    QList<SqlValue> args{table};
    QString sql = QStringLiteral("SELECT record_id, clocks_json FROM sync_field_clocks WHERE table_name = ?");
    if (after) {
        sql += QStringLiteral(" AND record_id > ?");
        args.append(*after);
    }
    sql += QStringLiteral(" ORDER BY record_id LIMIT %1").arg(kChunkSize);
    auto reading = database->select(sql, args);
    const SqlRows rows = co_await reading;
    ClocksById clocks;
    addRows(clocks, rows);
    co_return clocks;
}

// Writes each record's map as a whole and does not merge it with the stored one, so the caller
// must pass the clocks of all fields that are to be kept.
QCoro::Task<void> DbSyncClocks::replace(SyncImportScope& scope, std::map<RecordRef, FieldClockMap> clocks)
{
    if (clocks.empty()) {
        co_return;
    }
    QList<SqlStatement> statements;
    for (const auto& [record, map] : clocks) {
        statements.append(upsertStatement<db::SyncFieldClocksTable>(
            db::SyncFieldClock{record.table, record.id, encodeClocks(map), {}}));
    }
    auto running = DbSyncImportScope::of(scope).batch(statements);
    co_await running;
}

// Deletes whole rows, so a seen deletion stored for a record goes together with its clocks.
QCoro::Task<void> DbSyncClocks::clear(SyncImportScope& scope, std::map<QString, QList<QString>> recordIds)
{
    const DbScope& write = DbSyncImportScope::of(scope);
    for (const auto& [table, ids] : recordIds) {
        for (const auto chunk : inChunks(ids)) {
            QList<SqlValue> args{table};
            const QString sql = QStringLiteral("DELETE FROM sync_field_clocks WHERE table_name = ? AND ")
                                + idInList(QStringLiteral("record_id"), QStringList(chunk.begin(), chunk.end()), args);
            auto deleting = write.remove(sql, args);
            co_await deleting;
        }
    }
}

// Merges clock and seen time separately. If an older clock arrives at 800 for a deletion stored
// with a newer clock and time 500, the row keeps its clock and gets 800.
QCoro::Task<void> DbSyncClocks::recordSeenDeletions(SyncImportScope& scope, std::map<RecordRef, QString> deletions,
                                                    Instant seenAt)
{
    if (deletions.empty()) {
        co_return;
    }
    const DbScope& write = DbSyncImportScope::of(scope);
    std::map<RecordRef, SeenDeletion> stored;
    for (const auto& [table, ids] : idsPerTable(deletions)) {
        for (const auto chunk : inChunks(ids)) {
            QList<SqlValue> args{table};
            // Only rows that already mark a deletion are compared. A record with plain field
            // clocks counts as not yet deleted, and the incoming deletion is taken as it is.
            const QString sql = QStringLiteral("SELECT record_id, clocks_json, seen_deletion_us FROM sync_field_clocks "
                                               "WHERE table_name = ? AND seen_deletion_us IS NOT NULL AND ")
                                + idInList(QStringLiteral("record_id"), QStringList(chunk.begin(), chunk.end()), args);
            auto reading = write.select(sql, args);
            const SqlRows rows = co_await reading;
            for (const SqlRow& row : rows) {
                const FieldClockMap clocks = decodeClocks(row.text(QStringLiteral("clocks_json")));
                const auto star = clocks.find(kStar);
                if (star != clocks.end()) {
                    stored[RecordRef{row.text(QStringLiteral("record_id")), table}] =
                        SeenDeletion{star->second, row.integer(QStringLiteral("seen_deletion_us"))};
                }
            }
        }
    }
    // Forwarding: a stored deletion keeps the newer clock and the later seen time.
    QList<SqlStatement> statements;
    for (const auto& [record, clock] : deletions) {
        SeenDeletion decided{clock, seenAt.epochMicros()};
        const auto known = stored.find(record);
        if (known != stored.end()) {
            const SeenDeletion& old = known->second;
            // Compared as parsed clocks, not as text. On a tie the stored clock stays.
            decided.clock = ParsedHlc::parse(clock).compareTo(ParsedHlc::parse(old.clock)) > 0 ? clock : old.clock;
            decided.seenUs = std::max(decided.seenUs, old.seenUs);
            // Nothing moved forward, so seeing the same deletion again writes nothing.
            if (decided.clock == old.clock && decided.seenUs == old.seenUs) {
                continue;
            }
        }
        // The new JSON holds only the "*" clock, so the record's field clocks end with its
        // deletion.
        statements.append(upsertStatement<db::SyncFieldClocksTable>(
            db::SyncFieldClock{record.table, record.id, encodeClocks({{kStar, decided.clock}}), decided.seenUs}));
    }
    if (statements.isEmpty()) {
        co_return;
    }
    auto running = write.batch(statements);
    co_await running;
}

// Rows with plain field clocks survive because a comparison with NULL is not true in SQL. The
// limit is exclusive: with before at 1000, a row seen at 999 goes and one seen at 1000 stays.
QCoro::Task<void> DbSyncClocks::forgetSeenDeletions(SyncImportScope& scope, Instant before)
{
    auto deleting = DbSyncImportScope::of(scope).remove(
        QStringLiteral("DELETE FROM sync_field_clocks WHERE seen_deletion_us < ?"), qint64(before.epochMicros()));
    co_await deleting;
}

}  // namespace sorvantik
