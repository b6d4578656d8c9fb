#pragma once

#include "packages/class_register/classes/app_setting_entity.h"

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
};

}  // namespace sorvantik
