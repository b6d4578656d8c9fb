/*
 * Stores per-record field clocks in sync_field_clocks as JSON text, and in the same table the
 * deletions that were seen, each as a clock under the star key plus a time. Reads decode rows into
 * maps, with a fast in-place parser tried before Qt's JSON reader; writes encode the maps back and
 * go through the import scope. Records are handled table by table and in chunks. Writing methods
 * keep a reference to the scope across awaits, so the caller must keep it alive until the task
 * ends.
 */
#include "app/core/services/sync/database/db_sync_clocks.h"

#include "app/core/database/app_database.h"
#include "app/core/database/id_in_list.h"
#include "app/core/database/in_chunks.h"
#include "app/core/database/tables/sync_field_clocks_table.h"
#include "app/core/database/upsert.h"
#include "app/core/services/sync/database/db_sync_import_scope.h"
#include "packages/core/app_error.h"
#include "packages/sync/clock/parsed_hlc.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace sorvantik {

namespace {

// The key recordSeenDeletions writes a deletion's clock under and looks it up by again; both sides
// must use the same one.
const QString kStar = QStringLiteral("*");

// The stored form {"column":"clock",…} without escapes, white space or repeated columns, read in
// place: one per record and page. Anything else is left to the JSON reader (none).
std::optional<FieldClockMap> plainClocks(QStringView text)
{
    // Index of the next unread character. After a successful call, quoted leaves it just past the
    // closing quote; after a failed one its position no longer matters, because the whole attempt
    // is dropped.
    qsizetype at = 0;
    const auto quoted = [&](QString& out) {
        if (at >= text.size() || text[at] != u'"') {
            return false;
        }
        const qsizetype start = ++at;
        while (at < text.size() && text[at] != u'"') {
            // An escape would have to be decoded and a raw control character is invalid JSON, so
            // both are left to the full reader.
            if (text[at] == u'\\' || text[at].unicode() < 0x20) {
                return false;
            }
            ++at;
        }
        if (at >= text.size()) {
            return false;
        }
        out = text.sliced(start, at - start).toString();
        ++at;
        return true;
    };
    if (text.size() < 2 || text.front() != u'{') {
        return std::nullopt;
    }
    FieldClockMap clocks;
    at = 1;
    if (text[at] == u'}') {
        return at + 1 == text.size() ? std::optional(clocks) : std::nullopt;
    }
    for (;;) {
        QString column;
        QString clock;
        // The order of the tests matters: each bounds check precedes the read it protects, and the
        // last one covers the read of the next character below. A repeated column makes emplace
        // fail. For {"a":"x"}, the index goes from 1 to 4, past the colon to 5, then to 8, where
        // the closing brace is found.
        if (!quoted(column) || at >= text.size() || text[at++] != u':' || !quoted(clock)
            || !clocks.emplace(std::move(column), std::move(clock)).second || at >= text.size()) {
            return std::nullopt;
        }
        const QChar next = text[at++];
        if (next == u'}') {
            // Text after the closing brace rejects the fast result, and the JSON reader then
            // decides whether the input is valid.
            return at == text.size() ? std::optional(std::move(clocks)) : std::nullopt;
        }
        if (next != u',') {
            return std::nullopt;
        }
    }
}

FieldClockMap decodeClocks(const QString& text)
{
    // An empty optional means only that the text was not in the plain form, not that it is wrong;
    // errors are raised solely by the strict path below.
    if (std::optional<FieldClockMap> plain = plainClocks(text)) {
        return std::move(*plain);
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        throw FormatException(QStringLiteral("Feld-Uhren sind kein JSON-Objekt."));
    }
    FieldClockMap clocks;
    const QJsonObject object = document.object();
    for (auto member = object.begin(); member != object.end(); ++member) {
        // A value that is not a string fails the whole decode instead of being skipped, so a
        // damaged row cannot pass as one with fewer clocks.
        if (!member.value().isString()) {
            throw FormatException(QStringLiteral("Feld-Uhr ist kein Text: ") + member.key());
        }
        clocks.emplace(member.key(), member.value().toString());
    }
    return clocks;
}

// Column names and clocks never need escaping; a text that would goes through the JSON writer.
bool plainJsonText(const QString& text)
{
    // Excludes the same characters at which plainClocks gives up, so text written directly by
    // encodeClocks can be read back by the fast path.
    return std::none_of(text.cbegin(), text.cend(),
                        [](QChar c) { return c == u'"' || c == u'\\' || c.unicode() < 0x20; });
}

// Compact JSON in column order, written directly: one per record and page.
QString encodeClocks(const FieldClockMap& clocks)
{
    // One entry that needs escaping sends the entire map through the JSON writer.
    if (!std::all_of(clocks.begin(), clocks.end(),
                     [](const auto& entry) { return plainJsonText(entry.first) && plainJsonText(entry.second); })) {
        QJsonObject object;
        for (const auto& [column, clock] : clocks) {
            object.insert(column, clock);
        }
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    QString text;
    text.reserve(16 + qsizetype(clocks.size()) * 64);
    text += u'{';
    for (const auto& [column, clock] : clocks) {
        // The opening brace is already in the text, so a length above 1 means an entry precedes
        // this one and a comma is due. An empty map yields {}.
        if (text.size() > 1) {
            text += u',';
        }
        text += u'"';
        text += column;
        text += QLatin1String("\":\"");
        text += clock;
        text += u'"';
    }
    text += u'}';
    return text;
}

void addRows(ClocksById& clocks, const SqlRows& rows)
{
    for (const SqlRow& row : rows) {
        clocks[row.text(QStringLiteral("record_id"))] = decodeClocks(row.text(QStringLiteral("clocks_json")));
    }
}

// Groups the ids by table because each query filters on a single table_name.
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
    qint64 seenUs = 0;
};

}  // namespace

DbSyncClocks::DbSyncClocks(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database))
{
}

// Ids without a stored row are absent from the result rather than mapped to empty clocks. The id
// list is taken by value, so the chunks stay valid across the awaits.
QCoro::Task<ClocksById> DbSyncClocks::clocksFor(SyncImportScope* scope, QString table, QList<QString> recordIds)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    ClocksById clocks;
    for (const auto chunk : inChunks(recordIds)) {
        // The table has to be the first argument, as its placeholder comes before those of the id
        // list.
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

// Pages by key instead of by offset: the caller passes the last record_id it received, and the
// next page starts strictly after it. Rows added or removed earlier in the order therefore do not
// shift the following pages. An empty result means the end.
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

QCoro::Task<void> DbSyncClocks::replace(SyncImportScope& scope, std::map<RecordRef, FieldClockMap> clocks)
{
    if (clocks.empty()) {
        co_return;
    }
    QList<db::SyncFieldClock> rows;
    rows.reserve(qsizetype(clocks.size()));
    for (const auto& [record, map] : clocks) {
        // The encoded map stands for the record's full set of clocks; nothing is merged with what
        // is stored, so callers pass complete maps. The last member, which holds the seen time of
        // a deletion, stays empty here.
        rows.append(db::SyncFieldClock{record.table, record.id, encodeClocks(map), {}});
    }
    QList<SqlStatement> statements;
    upsertAll<db::SyncFieldClocksTable>(statements, rows);
    auto running = runUpserts(DbSyncImportScope::of(scope), std::move(statements));
    co_await running;
}

// Deletes whole rows, so a seen deletion recorded for one of these ids goes with its clocks.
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

// Works in three steps: read the deletions already stored, decide per record what is newer, then
// write only the changes as one batch.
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
            const QString sql = QStringLiteral("SELECT record_id, clocks_json, seen_deletion_us FROM sync_field_clocks "
                                               "WHERE table_name = ? AND seen_deletion_us IS NOT NULL AND ")
                                + idInList(QStringLiteral("record_id"), QStringList(chunk.begin(), chunk.end()), args);
            auto reading = write.select(sql, args);
            const SqlRows rows = co_await reading;
            for (const SqlRow& row : rows) {
                const FieldClockMap clocks = decodeClocks(row.text(QStringLiteral("clocks_json")));
                const auto star = clocks.find(kStar);
                // A row without a star clock offers nothing to compare with and is treated as
                // unknown, so the new deletion replaces it.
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
            // Clock and seen time are decided independently. If the stored pair has the newer
            // clock and time 50, and an older clock arrives at time 80, the result is the stored
            // clock with time 80. Equal clocks keep the stored text.
            decided.clock = ParsedHlc::parse(clock).compareTo(ParsedHlc::parse(old.clock)) > 0 ? clock : old.clock;
            decided.seenUs = std::max(decided.seenUs, old.seenUs);
            // A repeated deletion that brings neither a newer clock nor a later time causes no
            // write.
            if (decided.clock == old.clock && decided.seenUs == old.seenUs) {
                continue;
            }
        }
        // The row is written with the star clock alone, so clocks of single fields held for that
        // record are replaced by it.
        statements.append(upsertStatement<db::SyncFieldClocksTable>(
            db::SyncFieldClock{record.table, record.id, encodeClocks({{kStar, decided.clock}}), decided.seenUs}));
    }
    if (statements.isEmpty()) {
        co_return;
    }
    auto running = write.batch(statements);
    co_await running;
}

QCoro::Task<void> DbSyncClocks::forgetSeenDeletions(SyncImportScope& scope, Instant before)
{
    // Strictly earlier times are removed: with a limit of 100, a row at 99 goes and one at 100
    // stays. Rows of ordinary clocks have NULL in seen_deletion_us, which never satisfies the
    // comparison, so they are kept.
    auto deleting = DbSyncImportScope::of(scope).remove(
        QStringLiteral("DELETE FROM sync_field_clocks WHERE seen_deletion_us < ?"), qint64(before.epochMicros()));
    co_await deleting;
}

}  // namespace sorvantik
