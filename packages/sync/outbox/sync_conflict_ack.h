#pragma once

#include "packages/sync/sync_write_scope.h"

#include <QCoroTask>

#include <cstdint>

namespace sorvantik {

// The highest conflict sequence number the device has acknowledged; it only grows.
class SyncConflictAck
{
public:
    virtual ~SyncConflictAck() = default;

    virtual QCoro::Task<void> acknowledge(SyncImportScope& scope, int64_t sequence) = 0;
    virtual QCoro::Task<int64_t> acknowledged() = 0;
};

}  // namespace sorvantik
