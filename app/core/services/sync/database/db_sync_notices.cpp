/*
 * Stores which records an import replaced or whose changes it discarded, and turns them into a
 * message for the user. Imported pages add rows through remember inside their own write; later
 * pending gathers them into a batch, importNotice words it, and clear deletes the rows of that
 * batch. The text from storedText is the key in the table, so writing, reading and deleting all
 * depend on it staying the same.
 */
#include "app/core/services/sync/database/db_sync_notices.h"

#include "app/core/database/app_database.h"
#include "app/core/services/sync/database/db_sync_import_scope.h"
#include "packages/core/app_error.h"

namespace sorvantik {

namespace {

// kindOf searches this list, so a kind missing here cannot be read back. A new kind also needs its
// own text in storedText, which gives "discarded" for everything but replaced.
constexpr SyncNoticeKind kKinds[] = {SyncNoticeKind::replaced, SyncNoticeKind::discarded};

SyncNoticeKind kindOf(const QString& text)
{
    for (const SyncNoticeKind kind : kKinds) {
        if (storedText(kind) == text) {
            return kind;
        }
    }
    throw StateError(QStringLiteral("Unbekannte Art eines Sync-Hinweises: ") + text);
}

qsizetype countOf(const SyncNoticeBatch& batch, SyncNoticeKind kind)
{
    const auto found = batch.find(kind);
    return found == batch.end() ? 0 : found->second.size();
}

}  // namespace

QString storedText(SyncNoticeKind kind)
{
    return kind == SyncNoticeKind::replaced ? QStringLiteral("replaced") : QStringLiteral("discarded");
}

DbSyncNotices::DbSyncNotices(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database))
{
}

QCoro::Task<void> DbSyncNotices::remember(SyncImportScope& scope, SyncNoticeKind kind, QList<RecordRef> records)
{
    if (records.isEmpty()) {
        co_return;
    }
    QList<QList<SqlValue>> rows;
    rows.reserve(records.size());
    for (const RecordRef& record : records) {
        rows.append(sqlArgs(storedText(kind), record.table, record.id));
    }
    // OR IGNORE lets a notice that is already stored pass without failing the import.
    const SqlStatement insert(
        StatementKind::insert,
        QStringLiteral("INSERT OR IGNORE INTO sync_pending_notices (kind, table_name, record_id) VALUES (?, ?, ?)"));
    auto running = DbSyncImportScope::of(scope).batchRows(insert, rows);
    co_await running;
}

QCoro::Task<SyncNoticeBatch> DbSyncNotices::pending()
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto reading = database->select(QStringLiteral("SELECT kind, table_name, record_id FROM sync_pending_notices"));
    const SqlRows rows = co_await reading;
    SyncNoticeBatch batch;
    for (const SqlRow& row : rows) {
        batch[kindOf(row.text(QStringLiteral("kind")))].insert(
            RecordRef{row.text(QStringLiteral("record_id")), row.text(QStringLiteral("table_name"))});
    }
    co_return batch;
}

// Deletes row by row what the batch names instead of emptying the table, so notices remembered
// after pending was read survive for the next round.
QCoro::Task<void> DbSyncNotices::clear(SyncNoticeBatch batch)
{
    QList<QList<SqlValue>> rows;
    for (const auto& [kind, records] : batch) {
        for (const RecordRef& record : records) {
            rows.append(sqlArgs(storedText(kind), record.table, record.id));
        }
    }
    if (rows.isEmpty()) {
        co_return;
    }
    const std::shared_ptr<AppDatabase> database = m_database;
    const SqlStatement remove(
        StatementKind::remove,
        QStringLiteral("DELETE FROM sync_pending_notices WHERE kind = ? AND table_name = ? AND record_id = ?"));
    auto running = database->batchRows(remove, rows);
    co_await running;
}

// Chooses one message for the whole batch. As soon as something was replaced, the discarded
// records are counted in that message too; the text about discarded changes appears when there are
// no replaced ones.
std::optional<QString> importNotice(const SyncNoticeBatch& batch)
{
    const qsizetype replaced = countOf(batch, SyncNoticeKind::replaced);
    const qsizetype discarded = countOf(batch, SyncNoticeKind::discarded);
    if (replaced == 0 && discarded == 0) {
        return std::nullopt;
    }
    if (replaced > 0) {
        // A record can be present under both kinds and should count once: replaced {A, B} and
        // discarded {B, C} give 3, not 4.
        QSet<RecordRef> distinct;
        for (const auto& [kind, records] : batch) {
            distinct.unite(records);
        }
        const qsizetype total = distinct.size();
        return total == 1
                   ? QStringLiteral("1 Eintrag auf diesem Gerät wurde durch eine neuere Version ersetzt.")
                   : QString::number(total)
                         + QStringLiteral(" Einträge auf diesem Gerät wurden durch eine neuere Version ersetzt.");
    }
    return discarded == 1
               ? QStringLiteral("1 Änderung verworfen: Der zugehörige Eintrag wurde auf einem anderen Gerät gelöscht.")
               : QString::number(discarded)
                     + QStringLiteral(" Änderungen verworfen: Die zugehörigen Einträge wurden auf einem anderen Gerät "
                                      "gelöscht.");
}

}  // namespace sorvantik
