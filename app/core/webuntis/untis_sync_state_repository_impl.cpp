/*
 * Remembers in one marker table when each week was last synced and whether WebUntis last refused.
 * A row is addressed by scope and key: weeks use their ISO date as key, while the refusal sits
 * under one fixed key, so there is at most one. Markers are written as upserts, and a later one
 * replaces the earlier one of the same address.
 */
#include "app/core/webuntis/untis_sync_state_repository_impl.h"

#include "app/core/database/app_database.h"
#include "app/core/database/in_chunks.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/tables/untis_sync_markers_table.h"
#include "app/core/database/upsert.h"

namespace sorvantik {

namespace {

// These words are stored in the rows; with other values here, markers already written would no
// longer be found.
const QString weekScope = QStringLiteral("week");
const QString authScope = QStringLiteral("auth");
const QString rejectedKey = QStringLiteral("rejected");

}  // namespace

// A week without a marker is simply absent from the map, so callers must treat a missing entry as
// never synced.
QCoro::Task<QMap<CalendarDay, Instant>> UntisSyncStateRepositoryImpl::getWeekMarkers(QList<CalendarDay> weeks)
{
    QMap<CalendarDay, Instant> markers;
    if (weeks.isEmpty()) {
        co_return markers;
    }
    const std::shared_ptr<AppDatabase> database = m_database;
    // Leads from the stored text back to the day without parsing it, and folds weeks passed twice
    // into one key.
    QHash<QString, CalendarDay> byKey;
    for (const CalendarDay week : std::as_const(weeks)) {
        byKey.insert(week.toIso(), week);
    }
    const QStringList keys = byKey.keys();
    for (const auto chunk : inChunks(keys)) {
        QStringList marks;
        // The scope is bound first, ahead of the keys, as in the condition below; each chunk needs
        // it again because each is a query of its own. The column name key is quoted there because
        // KEY is an SQL keyword.
        QList<SqlValue> args{weekScope};
        for (const QString& key : chunk) {
            marks.append(QStringLiteral("?"));
            args.append(key);
        }
        auto query = selectRows<db::UntisSyncMarkersTable>(
            *database, QStringLiteral("scope = ? AND \"key\" IN (") + marks.join(QStringLiteral(", ")) + u')',
            std::move(args));
        const QList<db::UntisSyncMarker> rows = co_await std::move(query);
        for (const db::UntisSyncMarker& row : rows) {
            if (const auto week = byKey.constFind(row.key); week != byKey.cend()) {
                markers.insert(*week, row.syncedAt);
            }
        }
    }
    co_return markers;
}

// The markers go in together in one transaction, so a failure does not leave only some of the
// weeks marked as synced.
QCoro::Task<void> UntisSyncStateRepositoryImpl::setWeekMarkers(QList<CalendarDay> weeks, Instant at)
{
    if (weeks.isEmpty()) {
        co_return;
    }
    const std::shared_ptr<AppDatabase> database = m_database;
    QList<SqlStatement> upserts;
    for (const CalendarDay week : std::as_const(weeks)) {
        const db::UntisSyncMarker row{weekScope, week.toIso(), at, std::nullopt};
        upserts.append(upsertStatement<db::UntisSyncMarkersTable>(row));
    }
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        auto writing = scope.batch(upserts);
        co_await std::move(writing);
    };
    auto transaction = database->transaction(write);
    co_await std::move(transaction);
}

QCoro::Task<void> UntisSyncStateRepositoryImpl::setRejection(UntisRejection rejection, Instant at)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    std::optional<qint64> code;
    if (rejection.code) {
        code = *rejection.code;
    }
    // Only time and code are stored, not the kind, which lastRejection has to derive from the code
    // again.
    const db::UntisSyncMarker row{authScope, rejectedKey, at, code};
    auto writing = upsertRow<db::UntisSyncMarkersTable>(*database, row);
    co_await std::move(writing);
}

// Removes just the refusal and leaves the week markers; if none is stored, nothing happens.
QCoro::Task<void> UntisSyncStateRepositoryImpl::clearRejection()
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto removing = database->remove(QStringLiteral("DELETE FROM untis_sync_markers WHERE scope = ? AND \"key\" = ?"),
                                     authScope, rejectedKey);
    co_await std::move(removing);
}

QCoro::Task<std::optional<StoredUntisRejection>> UntisSyncStateRepositoryImpl::lastRejection()
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto query = selectRows<db::UntisSyncMarkersTable>(*database, QStringLiteral("scope = ? AND \"key\" = ?"),
                                                       {authScope, rejectedKey});
    const QList<db::UntisSyncMarker> rows = co_await std::move(query);
    if (rows.isEmpty()) {
        co_return std::nullopt;
    }
    // A row without a code is still a refusal: the code stays empty and ofCode picks the kind for
    // that case. Only a missing row means that no refusal is remembered.
    std::optional<int> code;
    if (rows.first().rejectionCode) {
        code = static_cast<int>(*rows.first().rejectionCode);
    }
    co_return StoredUntisRejection{rows.first().syncedAt, UntisRejection::ofCode(code)};
}

// Without a condition the delete takes both scopes, the week markers and the refusal.
QCoro::Task<void> UntisSyncStateRepositoryImpl::clearAll()
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto removing = database->remove(QStringLiteral("DELETE FROM untis_sync_markers"));
    co_await std::move(removing);
}

}  // namespace sorvantik
