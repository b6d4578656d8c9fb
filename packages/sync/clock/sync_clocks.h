#pragma once

#include "packages/core/time/instant.h"
#include "packages/sync/outbox/mutation_units.h"
#include "packages/sync/record_ref.h"
#include "packages/sync/sync_write_scope.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <map>
#include <optional>

namespace sorvantik {

// Record id -> its field clocks.
using ClocksById = std::map<QString, FieldClockMap>;

// The server's clock of every field of the records that came from the server, and the deletions the
// device has seen (a row whose only clock is "*").
class SyncClocks
{
public:
    virtual ~SyncClocks() = default;

    virtual QCoro::Task<ClocksById> clocksFor(SyncImportScope* scope, QString table, QList<QString> recordIds) = 0;
    // Up to 500 records of the table with an id greater than `after`, ascending.
    virtual QCoro::Task<ClocksById> page(QString table, std::optional<QString> after) = 0;
    // Each record's clocks as its whole row; a seen deletion of it ends.
    virtual QCoro::Task<void> replace(SyncImportScope& scope, std::map<RecordRef, FieldClockMap> clocks) = 0;
    virtual QCoro::Task<void> clear(SyncImportScope& scope, std::map<QString, QList<QString>> recordIds) = 0;
    // Record -> deletion clock; a stored deletion keeps the newer clock and the later seen time.
    virtual QCoro::Task<void> recordSeenDeletions(SyncImportScope& scope, std::map<RecordRef, QString> deletions,
                                                  Instant seenAt) = 0;
    virtual QCoro::Task<void> forgetSeenDeletions(SyncImportScope& scope, Instant before) = 0;
};

}  // namespace sorvantik
