#pragma once

#include "packages/sync/pull/device_counter_event.h"
#include "packages/sync/pull/import_debt.h"
#include "packages/sync/sync_write_scope.h"
#include "packages/sync/pull/unrepresentable.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <map>
#include <set>
#include <utility>

namespace sorvantik {

// A stored debt and the build that recorded it.
struct BookedDebt
{
    ImportDebt debt;
    QString build;

    friend bool operator==(const BookedDebt&, const BookedDebt&) = default;
};

// (table, kind) of not-representable debts.
using UnrepresentablePairs = std::set<std::pair<QString, Unrepresentable>>;

// The import debts and the device counters not yet delivered.
class SyncDebts
{
public:
    virtual ~SyncDebts() = default;

    // Writes the debts, one per record, replacing an existing one; returns those whose record had
    // no debt before.
    virtual QCoro::Task<QList<ImportDebt>> record(SyncImportScope& scope, QList<ImportDebt> debts, QString build) = 0;
    // Removes the debts of those records; how many per table (tables with none left out).
    virtual QCoro::Task<std::map<QString, int64_t>> settle(SyncImportScope& scope,
                                                           std::map<QString, QList<QString>> recordIds) = 0;
    // Ordered by table, then record id.
    virtual QCoro::Task<QList<BookedDebt>> all(SyncImportScope* scope) = 0;
    virtual QCoro::Task<UnrepresentablePairs> unrepresentableIn(SyncImportScope* scope, QString build) = 0;
    virtual QCoro::Task<void> count(SyncImportScope& scope, DeviceCounts counts) = 0;
    // At most `limit` counters in (event, table) order.
    virtual QCoro::Task<DeviceCounts> pendingCounts(int limit) = 0;
    virtual QCoro::Task<void> countsDelivered(DeviceCounts counts) = 0;
};

}  // namespace sorvantik
