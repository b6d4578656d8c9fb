#pragma once

#include "app/core/router/frame_scheduler.h"

#include <QPointer>

#include <functional>
#include <vector>

namespace sorvantik::test {

// Frames end when the test says so.
class FakeFrameScheduler final : public IFrameScheduler
{
public:
    void afterFrame(QObject* context, std::function<void()> callback) override
    {
        m_pending.emplace_back(context, std::move(callback));
    }

    int pending() const { return static_cast<int>(m_pending.size()); }

    // Ends the current frame: runs what waited for it (work scheduled meanwhile waits for the next).
    void endFrame()
    {
        auto due = std::move(m_pending);
        m_pending.clear();
        for (auto& [context, callback] : due) {
            if (context) {
                callback();
            }
        }
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_pending;
};

}  // namespace sorvantik::test
