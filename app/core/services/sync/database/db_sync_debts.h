/*
 * Declares the store for import debts and device counters. Methods that take a scope can join a
 * running import, while pendingCounts and countsDelivered take none and work on the database
 * itself.
 */
#pragma once

#include "packages/sync/pull/sync_debts.h"

#include <memory>

namespace sorvantik {

class AppDatabase;

// The import debts (sync_import_debts) and the device counters not yet delivered (sync_debt_counts).
class DbSyncDebts final : public SyncDebts
{
public:
    explicit DbSyncDebts(std::shared_ptr<AppDatabase> database);

    QCoro::Task<QList<ImportDebt>> record(SyncImportScope& scope, QList<ImportDebt> debts, QString build) override;
    QCoro::Task<std::map<QString, int64_t>> settle(SyncImportScope& scope,
                                                   std::map<QString, QList<QString>> recordIds) override;
    QCoro::Task<QList<BookedDebt>> all(SyncImportScope* scope) override;
    QCoro::Task<UnrepresentablePairs> unrepresentableIn(SyncImportScope* scope, QString build) override;
    QCoro::Task<void> count(SyncImportScope& scope, DeviceCounts counts) override;
    QCoro::Task<DeviceCounts> pendingCounts(int limit) override;
    // Expects the amounts that were actually sent, since they are subtracted from the stored ones.
    QCoro::Task<void> countsDelivered(DeviceCounts counts) override;

private:
    std::shared_ptr<AppDatabase> m_database;
};

}  // namespace sorvantik
