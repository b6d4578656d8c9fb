/*
 * Keeps the server watermark in the row with id 1 of sync_hlc and the time of the last local sync
 * in the preferences. The row is never created here: reading or setting the watermark without it
 * throws, while the conditional replacement just returns false.
 */
#include "app/core/services/sync/database/db_sync_watermarks.h"

#include "app/core/database/app_database.h"
#include "app/core/services/sync/database/clock_row_missing.h"
#include "app/core/services/sync/database/db_sync_import_scope.h"
#include "app/core/prefs/app_prefs.h"
#include "app/core/prefs/pref_key.h"
#include "packages/core/app_error.h"

namespace sorvantik {

DbSyncWatermarks::DbSyncWatermarks(std::shared_ptr<AppDatabase> database, std::shared_ptr<AppPrefs> prefs)
    : m_database(std::move(database))
    , m_prefs(std::move(prefs))
{
}

// An empty result means that the row exists but its watermark is NULL; a missing row throws.
QCoro::Task<std::optional<QString>> DbSyncWatermarks::lastServerSync()
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto reading = database->select(QStringLiteral("SELECT watermark FROM sync_hlc WHERE id = 1"));
    const SqlRows rows = co_await reading;
    if (rows.isEmpty()) {
        throwClockRowMissing();
    }
    co_return rows.first().optionalText(QStringLiteral("watermark"));
}

QCoro::Task<void> DbSyncWatermarks::setLastServerSync(QString watermark)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto updating = database->update(QStringLiteral("UPDATE sync_hlc SET watermark = ? WHERE id = 1"), watermark);
    const qint64 changed = co_await updating;
    // An UPDATE that matches no row is no SQL error, so the count is the only sign that the row is
    // missing.
    if (changed == 0) {
        throwClockRowMissing();
    }
}

// Replaces the watermark only if it is still the expected one. With "A" stored, expecting "A"
// changes one row and returns true; expecting "B" changes none and returns false.
QCoro::Task<bool> DbSyncWatermarks::replaceServerSync(SyncImportScope* scope, std::optional<QString> expected,
                                                      QString replacement)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    // Compare and set: "IS" also matches the empty watermark when none is expected.
    auto updating = DbSyncImportScope::executor(*database, scope)
                        .update(QStringLiteral("UPDATE sync_hlc SET watermark = ? WHERE id = 1 AND watermark IS ?"),
                                replacement, expected);
    const qint64 changed = co_await updating;
    co_return changed == 1;
}

QCoro::Task<void> DbSyncWatermarks::setLastLocalSync(Instant time)
{
    const std::shared_ptr<AppPrefs> prefs = m_prefs;
    auto writing = prefs->write(PrefKeys::lastLocalSyncAt, time.toIso());
    co_await writing;
}

}  // namespace sorvantik
