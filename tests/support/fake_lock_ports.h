#pragma once

#include "app/core/auth/navigator.h"
#include "app/core/auth/session_closer.h"

#include <QCoroTimer>
#include <QStringList>

#include <chrono>
#include <optional>

namespace sorvantik::test {

// The session controller as the device lock sees it. An unlock can be held open until released.
class FakeSessionCloser final : public ISessionCloser
{
public:
    int closes = 0;
    bool holdUnlock = false;
    bool restoring = false;
    std::optional<bool> stillWantedAtEnd;
    bool dekZeroed = false;

    QCoro::Task<void> close() override
    {
        ++closes;
        session = nullptr;
        co_return;
    }
    QCoro::Task<UnlockOutcome> resumeUnlocked(UnlockedDek dek, std::function<bool()> stillWanted) override
    {
        while (holdUnlock) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        }
        stillWantedAtEnd = stillWanted();
        dek.zero();
        dekZeroed = dek.isZeroed();
        co_return UnlockOpened{};
    }
    bool restoreRunning() const override { return restoring; }
    Container* openContainer() const override { return session; }
    QCoro::Task<void> restoreSectionEnded() override
    {
        while (restoring) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        }
    }
    void raiseWipeGeneration() override { ++wipeGeneration; }

    Container* session = nullptr;
    int wipeGeneration = 0;
};

// The router as the device lock sees it: records where it was sent.
class FakeNavigator final : public INavigator
{
public:
    QStringList locations;
    std::shared_ptr<const ResumeTarget> target;

    void go(const QString& location) override { locations.append(location); }
    std::shared_ptr<const ResumeTarget> currentResumeTarget() const override { return target; }
};

// The router defines resume targets; the device lock only keeps them, so an opaque one will do.
inline std::shared_ptr<const ResumeTarget> opaqueResumeTarget()
{
    auto owner = std::make_shared<int>(7);
    return std::shared_ptr<const ResumeTarget>(owner, reinterpret_cast<const ResumeTarget*>(owner.get()));
}

}  // namespace sorvantik::test
