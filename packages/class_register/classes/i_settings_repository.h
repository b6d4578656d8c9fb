#pragma once

#include "packages/class_register/classes/app_setting_entity.h"
#include "packages/core/stream.h"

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
    // The same rows, again after every change of the settings.
    virtual Stream<QList<AppSettingEntity>> watchSettings() = 0;
    // Stores one value; an equal stored value writes nothing.
    virtual QCoro::Task<void> saveSetting(QString key, QString value) = 0;
};

}  // namespace sorvantik
