#pragma once

#include "packages/sync/outbox/sync_conflict_ack.h"

#include <memory>

namespace sorvantik {

class AppDatabase;

// The acknowledged conflict sequence in the clock row (conflict_ack_seq).
class DbSyncConflictAck final : public SyncConflictAck
{
public:
    explicit DbSyncConflictAck(std::shared_ptr<AppDatabase> database);

    QCoro::Task<void> acknowledge(SyncImportScope& scope, int64_t sequence) override;
    QCoro::Task<int64_t> acknowledged() override;

private:
    std::shared_ptr<AppDatabase> m_database;
};

}  // namespace sorvantik
