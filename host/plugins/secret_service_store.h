#pragma once

#include "app/core/platform/secure_store.h"

namespace sorvantik {

// The keychain on Linux: the desktop's Secret Service through libsecret. Each item carries its
// key and group as attributes, so a whole group can be found and removed. Calls block on D-Bus
// and run on a worker. Without a Secret Service every call fails; nothing falls back to a file.
// A locked keyring fails too: its items are neither read as missing nor counted as deleted.
class SecretServiceStore final : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key, SecureItemAttributes attributes) override;
    QCoro::Task<void> write(QString key, QString value, SecureItemAttributes attributes) override;
    QCoro::Task<void> remove(QString key, SecureItemAttributes attributes) override;
    QCoro::Task<void> removeGroup(QString group) override;
};

}  // namespace sorvantik
