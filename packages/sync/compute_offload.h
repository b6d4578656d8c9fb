#pragma once

#include "packages/sync/sync_offload.h"

namespace sorvantik {

// The offload of the running app: Qt's global thread pool. The work's captures are released on the
// worker, so copies of keys it holds are wiped there, also when it throws.
class ComputeOffload final : public SyncOffload
{
public:
    QCoro::Task<void> run(std::function<void()> work) override;
};

}  // namespace sorvantik
