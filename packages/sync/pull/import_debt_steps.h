#pragma once

#include "packages/sync/pull/device_counter_event.h"
#include "packages/sync/pull/import_debt.h"
#include "packages/sync/pull/rejected_row.h"
#include "packages/sync/sync_contract.h"
#include "packages/sync/pull/sync_debts.h"
#include "packages/sync/sync_record_json.h"
#include "packages/sync/sync_store.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The steps of a page import that turn rows the store refused into import debts and count them.

namespace sorvantik {

// Tells whether a record exists locally.
using RecordPresence = std::function<bool(const RecordRef&)>;

struct SyncStorePresence
{
    // Asks the store once per referenced table which of the records exist.
    static QCoro::Task<RecordPresence> presence(SyncStore& store, SyncImportScope* scope, QList<RecordRef> records,
                                                const SyncTableByName& tables);
};

// The records the row references through the table's references, in their order; a value that is not
// a text names no parent.
QList<RecordRef> parentsOf(const SyncTable& table, const SyncRecordJson& row);
// ParentsMissing with the absent parents when there is one, else NotRepresentable with the row's kind.
DebtCause causeOf(const RejectedRow& rejected, const QList<RecordRef>& parents, const RecordPresence& present);
// The debts of the rejected rows, in their order. A conversion row gets no parents; any other is
// looked up among the page's rows of its table.
QCoro::Task<QList<ImportDebt>> classifyRejected(SyncStore& store, SyncImportScope* scope, QList<RejectedRow> rejected,
                                                const RowsByTable& rows, const SyncTableByName& tables);
// Records the page's debts with this build, counts the newly arisen ones into the tally and reports
// each (table, kind) of not-representable debts the first time it occurs for this build.
QCoro::Task<void> recordDebts(SyncDebts& debts, SyncImportScope& scope, QList<ImportDebt> pageDebts, QString build,
                              DeviceCounts& tally);
// The answer's "refetched" as table -> ids, none when absent or null. Anything but an object of text
// arrays throws FormatException.
std::optional<IdsByTable> acknowledgedIn(const SyncRecordJson& response);

}  // namespace sorvantik
