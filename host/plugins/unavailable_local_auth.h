#pragma once

#include "app/core/platform/local_auth.h"

namespace sorvantik {

// Linux desktops offer no biometric prompt the app could trust: report "not available".
class UnavailableLocalAuth final : public LocalAuth
{
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<bool> authenticate(QString) override { co_return false; }
};

}  // namespace sorvantik
