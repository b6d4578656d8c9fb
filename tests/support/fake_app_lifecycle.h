#pragma once

#include "app/core/platform/app_lifecycle.h"

namespace sorvantik::test {

// A lifecycle the test moves by hand.
class FakeAppLifecycle final : public AppLifecycle
{
public:
    explicit FakeAppLifecycle(AppLifecycleState initial = AppLifecycleState::resumed)
        : AppLifecycle(initial)
    {
    }
    void set(AppLifecycleState state) { report(state); }
};

}  // namespace sorvantik::test
