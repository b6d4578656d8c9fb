#pragma once

#include "packages/sync/pull/sync_watermarks.h"

#include <memory>

namespace sorvantik {

class AppDatabase;
class AppPrefs;

// The server watermark in the clock row, and the time of the last completed pull as the account's
// preference "lastLocalSyncAt".
class DbSyncWatermarks final : public SyncWatermarks
{
public:
    DbSyncWatermarks(std::shared_ptr<AppDatabase> database, std::shared_ptr<AppPrefs> prefs);

    QCoro::Task<std::optional<QString>> lastServerSync() override;
    QCoro::Task<void> setLastServerSync(QString watermark) override;
    QCoro::Task<bool> replaceServerSync(SyncImportScope* scope, std::optional<QString> expected,
                                        QString replacement) override;
    QCoro::Task<void> setLastLocalSync(Instant time) override;

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<AppPrefs> m_prefs;
};

}  // namespace sorvantik
