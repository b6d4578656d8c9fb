#include "packages/settings/settings_commands.h"

#include "packages/class_register/classes/setting_key.h"

namespace sorvantik {

QCoro::Task<WriteOutcome<>> SettingsCommands::setSeatingViewPrefs(QString value)
{
    // The action holds the repository: the command object may go before the write ends.
    auto save = [repository = m_repository, value = std::move(value)]() -> QCoro::Task<void> {
        return repository->saveSetting(SettingKeys::seatingViewPrefs.name, value);
    };
    return run(std::move(save));
}

}  // namespace sorvantik
