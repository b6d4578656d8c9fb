#pragma once

#include "packages/class_register/classes/app_setting_entity.h"
#include "packages/class_register/classes/setting_key.h"
#include "packages/core/async/stream.h"
#include "packages/core/async/write_scope.h"

#include <QCoroTask>
#include <QList>

namespace sorvantik {

// The synchronised settings rows: read by the class register, written by the settings commands.
class ISettingsRepository
{
public:
    virtual ~ISettingsRepository() = default;

    // Every stored row that decrypts.
    virtual QCoro::Task<QList<AppSettingEntity>> getSettings() = 0;
    virtual QCoro::Task<QList<AppSettingEntity>> getSettings(WriteScope& scope) = 0;
    // The same rows, again after every change of the settings.
    virtual Stream<QList<AppSettingEntity>> watchSettings() = 0;
    // Stores one encoded value; an equal stored value writes nothing.
    virtual QCoro::Task<void> saveSetting(QString key, QString value) = 0;
    virtual QCoro::Task<void> saveSetting(WriteScope& scope, QString key, QString value) = 0;
    // Stores country and region together: both rows or neither, each skipped when equal.
    virtual QCoro::Task<void> setRegion(QString country, QString region) = 0;

    // Encodes the value with the key's encoder before anything is written.
    template<typename T>
    QCoro::Task<void> save(const SettingKey<T>& key, const T& value)
    {
        return saveSetting(key.name, key.encode(value));
    }
};

}  // namespace sorvantik
