#pragma once

#include <QCoroTask>

namespace sorvantik {

// Where the teacher's screen-protection choices would reach the native side.
class ScreenProtection
{
public:
    virtual ~ScreenProtection() = default;
    virtual QCoro::Task<void> apply(bool recentsHidden, bool screenshotsBlocked) = 0;
};

// The desktop has no recents list to hide from and no screenshot block the app could set:
// apply completes at once, calls no native code and reports nothing.
class PlatformScreenProtection final : public ScreenProtection
{
public:
    QCoro::Task<void> apply(bool, bool) override { co_return; }
};

}  // namespace sorvantik
