/*
 * In-memory versions of the sync store and of the debts book for tests that need just a few of
 * their methods. Tests fill or read the public maps directly, and the implemented methods work on
 * the same maps. Methods that no test is expected to reach throw, so an unplanned call shows up at
 * once.
 */
#pragma once

#include "packages/core/app_error.h"
#include "packages/sync/pull/sync_debts.h"
#include "packages/sync/sync_store.h"

#include <QSet>
#include <QStringList>

#include <map>

namespace sorvantik::test {

// Exists so that a scope can be passed where one is required; the fakes below do not look at it.
class FakeImportScope final : public SyncImportScope
{
};

// Being noreturn, it lets overrides with a return type end without a return. Those overrides are
// no coroutines, so the error is thrown at the call itself and not when the task is awaited.
[[noreturn]] inline void unused()
{
    throw StateError(QStringLiteral("not used by this test"));
}

// Rows that exist, per table; records every id lookup it answers.
class FakeSyncStore final : public SyncStore
{
public:
    bool knowsTable(const QString& table) const override { return kSyncTableByName().contains(table); }
    QCoro::Task<std::optional<SyncRecordJson>> rowAsJson(SyncImportScope*, QString, QString) override { unused(); }
    QCoro::Task<QList<SyncRecordJson>> rowsAsJson(SyncImportScope*, QString, QList<QString>) override { unused(); }
    QCoro::Task<QList<QString>> idsWhere(SyncImportScope*, QString table, QString column,
                                         QList<QString> values) override
    {
        // Recorded before the search, so a lookup that finds nothing is listed too, as in
        // students.id:s1,s2. The column goes into this text but plays no part in the match.
        lookups.append(table + u'.' + column + u':' + QStringList(values).join(u','));
        QList<QString> found;
        for (const QString& value : values) {
            // A table without an entry gets an empty set here and so finds nothing. Results keep
            // the order of the values asked for, repeats included.
            if (existing[table].contains(value)) {
                found.append(value);
            }
        }
        co_return found;
    }
    QCoro::Task<QList<QString>> idsAfter(QString, std::optional<QString>, int) override { unused(); }
    QCoro::Task<std::map<QString, QSet<QString>>> allIds(SyncImportScope*) override { unused(); }
    QCoro::Task<UpsertResult> upsertRows(SyncImportScope&, RowsByTable) override { unused(); }
    QCoro::Task<void> deleteRows(SyncImportScope&, IdsByTable) override { unused(); }

    std::map<QString, QSet<QString>> existing;
    QStringList lookups;
};

// Debts kept in memory as the store keeps them: one per record, with its build.
class FakeSyncDebts final : public SyncDebts
{
public:
    QCoro::Task<QList<ImportDebt>> record(SyncImportScope&, QList<ImportDebt> debts, QString build) override
    {
        QList<ImportDebt> arisen;
        for (const ImportDebt& debt : debts) {
            // Has to be checked before the insert below, which would make each debt look known. A
            // record that already has a debt is not reported as arisen, but its cause and build
            // are replaced by the new ones.
            if (!stored.contains(debt.record)) {
                arisen.append(debt);
            }
            stored.insert(debt.record, {debt, build});
        }
        co_return arisen;
    }
    QCoro::Task<std::map<QString, int64_t>> settle(SyncImportScope&, std::map<QString, QList<QString>>) override
    {
        unused();
    }
    QCoro::Task<QList<BookedDebt>> all(SyncImportScope*) override { unused(); }
    QCoro::Task<UnrepresentablePairs> unrepresentableIn(SyncImportScope*, QString build) override
    {
        UnrepresentablePairs pairs;
        for (const BookedDebt& booked : std::as_const(stored)) {
            // Gives null for a debt with another cause, which is then skipped. Debts booked under
            // a different build do not count either.
            const auto* cause = std::get_if<NotRepresentable>(&booked.debt.cause);
            if (cause && booked.build == build) {
                pairs.insert({booked.debt.record.table, cause->kind});
            }
        }
        co_return pairs;
    }
    QCoro::Task<void> count(SyncImportScope&, DeviceCounts) override { unused(); }
    QCoro::Task<DeviceCounts> pendingCounts(int) override { unused(); }
    QCoro::Task<void> countsDelivered(DeviceCounts) override { unused(); }

    QMap<RecordRef, BookedDebt> stored;
};

}  // namespace sorvantik::test
