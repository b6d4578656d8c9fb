#pragma once

#include "packages/webuntis/ports/i_untis_sync_pause.h"

namespace sorvantik::test {

// A WebUntis session's engine side when no synchronisation engine runs: nothing to pause or sync.
class IdleUntisSyncPause final : public IUntisSyncPause
{
public:
    void pauseDbObserver() override {}
    void resumeDbObserver() override {}
    QCoro::Task<void> performSync() override { co_return; }
};

}  // namespace sorvantik::test
