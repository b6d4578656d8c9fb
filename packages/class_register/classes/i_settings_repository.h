#pragma once

#include "packages/class_register/classes/app_setting_entity.h"
#include "packages/core/stream.h"

#include <QCoroTask>
#include <QList>

namespace sorvantik {

// The synchronised settings as the class register reads them.
class ISettingsRepository
{
public:
    virtual ~ISettingsRepository() = default;

    // Every stored row that decrypts.
    virtual QCoro::Task<QList<AppSettingEntity>> getSettings() = 0;
    // The same rows, again after every change of the settings.
    virtual Stream<QList<AppSettingEntity>> watchSettings() = 0;
};

}  // namespace sorvantik
