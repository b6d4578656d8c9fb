/*
 * Wraps the repository in a SettingsService and hands it out as the query interface alone.
 */
#include "packages/settings/settings_capability.h"

#include "packages/settings/settings_service.h"

namespace sorvantik {

SettingsCapability buildSettingsCapability(std::shared_ptr<ISettingsRepository> repository)
{
    return SettingsCapability{std::make_shared<SettingsService>(std::move(repository))};
}

}  // namespace sorvantik
