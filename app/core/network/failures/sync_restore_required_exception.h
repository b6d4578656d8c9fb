#pragma once

#include "packages/core/app_error.h"

namespace sorvantik {

// The server answered 409 "sync_restore_required": its data was restored from an older state,
// and the device's watermark lies beyond it.
class SyncRestoreRequiredException : public AppError
{
public:
    SyncRestoreRequiredException()
        : AppError(QStringLiteral("SyncRestoreRequiredException"))
    {
    }
};

}  // namespace sorvantik
