#pragma once

#include <QCoroTask>

namespace sorvantik {

// Makes recent keychain changes durable where a platform needs that.
class SecureStorageDurability
{
public:
    virtual ~SecureStorageDurability() = default;
    virtual QCoro::Task<void> ensureDurable() = 0;
};

// The Secret Service writes each change through at once: nothing to wait for.
class PlatformSecureStorageDurability final : public SecureStorageDurability
{
public:
    QCoro::Task<void> ensureDurable() override { co_return; }
};

}  // namespace sorvantik
