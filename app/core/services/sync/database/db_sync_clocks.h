/*
 * Declares the database adapter for field clocks and seen deletions. Clocks are read either for
 * listed record ids or page by page through a table. The writing methods take the scope by
 * reference, so a caller needs a running import for them.
 */
#pragma once

#include "packages/sync/clock/sync_clocks.h"

#include <memory>

namespace sorvantik {

// A forward declaration is enough, since the class holds the database through a shared_ptr.
class AppDatabase;

// The server's field clocks of stored records and the deletions seen, over sync_field_clocks.
class DbSyncClocks final : public SyncClocks
{
public:
    explicit DbSyncClocks(std::shared_ptr<AppDatabase> database);

    QCoro::Task<ClocksById> clocksFor(SyncImportScope* scope, QString table, QList<QString> recordIds) override;
    QCoro::Task<ClocksById> page(QString table, std::optional<QString> after) override;
    QCoro::Task<void> replace(SyncImportScope& scope, std::map<RecordRef, FieldClockMap> clocks) override;
    QCoro::Task<void> clear(SyncImportScope& scope, std::map<QString, QList<QString>> recordIds) override;
    QCoro::Task<void> recordSeenDeletions(SyncImportScope& scope, std::map<RecordRef, QString> deletions,
                                          Instant seenAt) override;
    QCoro::Task<void> forgetSeenDeletions(SyncImportScope& scope, Instant before) override;

private:
    std::shared_ptr<AppDatabase> m_database;
};

}  // namespace sorvantik
