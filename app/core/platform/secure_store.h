#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace sorvantik {

// How the keychain keeps one item: its group and whether it is bound to this device.
struct SecureItemAttributes
{
    QString group;
    bool thisDeviceOnly = false;
    bool biometric = false;
};

// The platform keychain. Failures throw with a German message; there is no plain-text fallback.
class SecureStore
{
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key, SecureItemAttributes attributes) = 0;
    virtual QCoro::Task<void> write(QString key, QString value, SecureItemAttributes attributes) = 0;
    virtual QCoro::Task<void> remove(QString key, SecureItemAttributes attributes) = 0;
    // Removes every item of the group.
    virtual QCoro::Task<void> removeGroup(QString group) = 0;
};

}  // namespace sorvantik
