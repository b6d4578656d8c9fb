/*
 * Answers the biometric availability question from a flag that a test can flip between calls.
 */
#pragma once

#include "app/core/security/biometric_authenticator.h"

namespace sorvantik::test {

class FakeBiometrics final : public IBiometricAuthenticator
{
public:
    bool available = true;
    QCoro::Task<bool> isAvailable() override { co_return available; }
};

}  // namespace sorvantik::test
