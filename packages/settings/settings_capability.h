#pragma once

#include "packages/class_register/classes/i_settings_repository.h"
#include "packages/settings/i_settings_queries.h"

#include <memory>

namespace sorvantik {

// The settings' read side as the session hands it out.
struct SettingsCapability
{
    std::shared_ptr<ISettingsQueries> settingsQueries;
};

SettingsCapability buildSettingsCapability(std::shared_ptr<ISettingsRepository> repository);

}  // namespace sorvantik
