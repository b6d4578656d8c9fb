#pragma once

#include "packages/core/app_error.h"

namespace sorvantik {

// The server answered 409 "sync_rebuild_required": the device's watermark lies behind the
// server's horizon of kept deletions.
class SyncRebuildRequiredException : public AppError
{
public:
    SyncRebuildRequiredException()
        : AppError(QStringLiteral("SyncRebuildRequiredException"))
    {
    }
};

}  // namespace sorvantik
