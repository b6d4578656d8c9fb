#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace sorvantik {

// The platform key-value store behind the preferences. Writes answer whether the store took them.
class KeyValueStore
{
public:
    virtual ~KeyValueStore() = default;
    virtual QVariantMap readAll() const = 0;
    virtual QCoro::Task<bool> set(QString key, QVariant value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

}  // namespace sorvantik
