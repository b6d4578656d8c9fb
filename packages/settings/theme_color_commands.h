#pragma once

#include "packages/core/async/commands.h"
#include "packages/settings/settings_commands.h"

#include <QtGlobal>

#include <functional>
#include <memory>

namespace sorvantik {

// The accent colour: shown on this device at once, then stored as the synchronised setting that
// carries it to the teacher's other devices.
class ThemeColorCommands final : public Commands
{
public:
    // `apply` sets the local accent colour (it writes its preference only on a change).
    ThemeColorCommands(std::shared_ptr<SettingsCommands> settings, std::function<void(quint32)> apply)
        : m_settings(std::move(settings))
        , m_apply(std::move(apply))
    {
    }

    // Applies the colour before any wait, so a busy or failed write still leaves it shown here.
    QCoro::Task<WriteOutcome<>> setAccent(quint32 argb);

private:
    std::shared_ptr<SettingsCommands> m_settings;
    std::function<void(quint32)> m_apply;
};

}  // namespace sorvantik
