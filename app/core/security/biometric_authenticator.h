#pragma once

#include "app/core/platform/local_auth.h"

#include <QCoroTask>

#include <memory>

namespace sorvantik {

// Whether this device can check the teacher's biometrics at all.
class IBiometricAuthenticator
{
public:
    virtual ~IBiometricAuthenticator() = default;
    // Never throws.
    virtual QCoro::Task<bool> isAvailable() = 0;
};

// Over the local authentication plug-in; a missing or failing plug-in answers false.
class LocalAuthBiometricAuthenticator final : public IBiometricAuthenticator
{
public:
    explicit LocalAuthBiometricAuthenticator(std::shared_ptr<LocalAuth> localAuth);
    QCoro::Task<bool> isAvailable() override;

private:
    std::shared_ptr<LocalAuth> m_localAuth;
};

}  // namespace sorvantik
