#include "app/core/security/biometric_authenticator.h"

namespace sorvantik {

LocalAuthBiometricAuthenticator::LocalAuthBiometricAuthenticator(std::shared_ptr<LocalAuth> localAuth)
    : m_localAuth(std::move(localAuth))
{
}

QCoro::Task<bool> LocalAuthBiometricAuthenticator::isAvailable()
{
    // The plug-in answers for both questions at once: can biometrics be checked, and does the
    // device support local authentication.
    try {
        co_return m_localAuth && m_localAuth->isAvailable();
    } catch (...) {
        co_return false;
    }
}

}  // namespace sorvantik
