#include "app/core/teardown/auth_repository.h"

#include "packages/observability/app_logger.h"

namespace sorvantik {

QCoro::Task<void> AuthRepositoryImpl::logoutOnServer()
{
    // The sign-out goes on locally whatever the server says.
    const std::shared_ptr<AuthApi> api = m_api;
    try {
        auto logout = api->logout();
        co_await std::move(logout);
    } catch (...) {
        AppLogger::warn(QStringLiteral("API-Logout fehlgeschlagen"), LogArea::auth, std::current_exception());
    }
}

}  // namespace sorvantik
