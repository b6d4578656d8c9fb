#pragma once

#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace sorvantik {

// Text values under text keys that stay on this device and are never synchronised.
class ILocalPrefsStore
{
public:
    virtual ~ILocalPrefsStore() = default;

    virtual QCoro::Task<std::optional<QString>> get(const QString& key) = 0;
    // Replaces an older value.
    virtual QCoro::Task<void> set(const QString& key, const QString& value) = 0;
    virtual QCoro::Task<void> remove(const QString& key) = 0;
    // The key's value (none while absent) on listening and after every change.
    virtual Stream<std::optional<QString>> watch(const QString& key) = 0;
};

}  // namespace sorvantik
