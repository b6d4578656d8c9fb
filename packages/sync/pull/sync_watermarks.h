#pragma once

#include "packages/core/time/instant.h"
#include "packages/sync/sync_write_scope.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace sorvantik {

// The server's watermark of the last completed pull, and the time of that pull.
class SyncWatermarks
{
public:
    virtual ~SyncWatermarks() = default;

    virtual QCoro::Task<std::optional<QString>> lastServerSync() = 0;
    virtual QCoro::Task<void> setLastServerSync(QString watermark) = 0;
    // True when the stored watermark was `expected` and has been replaced.
    virtual QCoro::Task<bool> replaceServerSync(SyncImportScope* scope, std::optional<QString> expected,
                                                QString replacement) = 0;
    virtual QCoro::Task<void> setLastLocalSync(Instant time) = 0;
};

}  // namespace sorvantik
