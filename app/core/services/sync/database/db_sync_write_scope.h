#pragma once

#include "packages/sync/sync_write_scope.h"

#include <memory>

namespace sorvantik {

class AppDatabase;

// One import as one unit of the write queue: the preparation, then the application step without
// change capture in one transaction. No local write comes in between.
class DbSyncWriteScope final : public SyncWriteScope
{
public:
    explicit DbSyncWriteScope(std::shared_ptr<AppDatabase> database);

    QCoro::Task<void> runImport(std::function<QCoro::Task<void>(SyncImportScope&)> apply,
                                std::function<QCoro::Task<void>()> prepare) override;

private:
    std::shared_ptr<AppDatabase> m_database;
};

}  // namespace sorvantik
