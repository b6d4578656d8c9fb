#pragma once

#include <QCoroTask>

namespace sorvantik {

// What a WebUntis session asks of the synchronisation engine: its change observer paused while
// the imported rows are written (pauses nest), and one synchronisation once they are.
class IUntisSyncPause
{
public:
    virtual ~IUntisSyncPause() = default;

    virtual void pauseDbObserver() = 0;
    virtual void resumeDbObserver() = 0;
    virtual QCoro::Task<void> performSync() = 0;
};

}  // namespace sorvantik
