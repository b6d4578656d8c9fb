#pragma once

#include "packages/class_register/classes/i_settings_repository.h"
#include "packages/core/commands.h"

#include <QString>

#include <memory>

namespace sorvantik {

// The writes of synchronised settings. All share the object's one entrancy key: a second
// settings write started while one runs answers WriteBusy and writes nothing.
class SettingsCommands final : public Commands
{
public:
    explicit SettingsCommands(std::shared_ptr<ISettingsRepository> repository)
        : m_repository(std::move(repository))
    {
    }

    // Stores "seating_view_prefs" unchanged; an equal stored value writes nothing.
    QCoro::Task<WriteOutcome<>> setSeatingViewPrefs(QString value);

private:
    std::shared_ptr<ISettingsRepository> m_repository;
};

}  // namespace sorvantik
