#pragma once

#include "packages/sync/record_ref.h"
#include "packages/sync/sync_write_scope.h"

#include <QCoroTask>
#include <QList>
#include <QSet>

#include <map>

namespace sorvantik {

// What the teacher is told after a round: entries replaced by newer versions, local changes
// discarded under records deleted elsewhere. Stored as "replaced" and "discarded".
enum class SyncNoticeKind { replaced, discarded };

// The pending notices of a finished round, per kind.
using SyncNoticeBatch = std::map<SyncNoticeKind, QSet<RecordRef>>;

class SyncNotices
{
public:
    virtual ~SyncNotices() = default;

    virtual QCoro::Task<void> remember(SyncImportScope& scope, SyncNoticeKind kind, QList<RecordRef> records) = 0;
    virtual QCoro::Task<SyncNoticeBatch> pending() = 0;
    // Removes exactly the notices of the batch; later ones stay.
    virtual QCoro::Task<void> clear(SyncNoticeBatch batch) = 0;
};

}  // namespace sorvantik
