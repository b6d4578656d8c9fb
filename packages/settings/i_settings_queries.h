#pragma once

#include "packages/class_register/classes/app_setting_entity.h"

#include <QCoroTask>
#include <QList>

namespace sorvantik {

// What other parts read of the synchronised settings, once.
class ISettingsQueries
{
public:
    virtual ~ISettingsQueries() = default;

    // Every stored row that decrypts.
    virtual QCoro::Task<QList<AppSettingEntity>> getSettings() = 0;
};

}  // namespace sorvantik
