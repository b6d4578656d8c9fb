#pragma once

#include "app/core/network/auth_api.h"

#include <QCoroTask>

#include <memory>

namespace sorvantik {

class IAuthRepository
{
public:
    virtual ~IAuthRepository() = default;
    // Tells the server that this sign-in ends; never fails.
    virtual QCoro::Task<void> logoutOnServer() = 0;
};

class AuthRepositoryImpl final : public IAuthRepository
{
public:
    explicit AuthRepositoryImpl(std::shared_ptr<AuthApi> api)
        : m_api(std::move(api))
    {
    }
    QCoro::Task<void> logoutOnServer() override;

private:
    std::shared_ptr<AuthApi> m_api;
};

}  // namespace sorvantik
