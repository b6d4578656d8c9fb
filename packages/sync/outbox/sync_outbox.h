#pragma once

#include "packages/core/time/instant.h"
#include "packages/core/async/stream.h"
#include "packages/sync/outbox/outbox_entry.h"
#include "packages/sync/outbox/outbox_state_machine.h"
#include "packages/sync/record_ref.h"
#include "packages/sync/outbox/reject_reason.h"
#include "packages/sync/sync_write_scope.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <variant>

namespace sorvantik {

// The outbox of captured local changes that the server has not accepted yet.
class SyncOutbox
{
public:
    virtual ~SyncOutbox() = default;

    // Pending rows and failed rows whose retry time has come, oldest first, at most `limit`.
    virtual QCoro::Task<QList<OutboxEntry>> dueEntries(int limit, Instant now) = 0;
    virtual QCoro::Task<QList<OutboxEntry>> allEntries(SyncImportScope* scope) = 0;
    virtual QCoro::Task<bool> hasEntries() = 0;
    // Rows whose status is not pending.
    virtual QCoro::Task<int64_t> countOpenErrors() = 0;
    virtual QCoro::Task<void> markSynced(QList<QString> outboxIds) = 0;
    // Folds each rejected mutation's rows into one striking row; reports the rows that reached
    // quarantine. Both maps are keyed by mutation id; `reasons` gives the order.
    virtual QCoro::Task<QList<QuarantinedMutation>> applyRejections(std::map<QString, QList<QString>> outboxIds,
                                                                    Instant now,
                                                                    QList<std::pair<QString, QString>> reasons) = 0;
    // Deletes every row of those records, whatever its status.
    virtual QCoro::Task<void> discardFor(SyncImportScope& scope, QString table, QList<QString> recordIds) = 0;
    // One cause per quarantined row, again whenever that set changes.
    virtual Stream<QList<QuarantineCause>> quarantineCauses() = 0;
    // Quarantined rows whose cause the predicate accepts become pending with no strikes; their number.
    virtual QCoro::Task<int64_t> rearm(std::function<bool(QuarantineCause)> accept) = 0;
    // One event per database change that touched a synchronised table.
    virtual Stream<std::monostate> changes() = 0;
    // One fresh pending whole-row write per record, each with its own clock stamp.
    virtual QCoro::Task<void> enqueueAsWrites(SyncImportScope* scope, QList<RecordRef> records) = 0;
};

}  // namespace sorvantik
