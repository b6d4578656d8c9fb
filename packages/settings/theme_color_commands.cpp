/*
 * An empty callback skips the local step; the settings write follows either way.
 */
#include "packages/settings/theme_color_commands.h"

namespace sorvantik {

QCoro::Task<WriteOutcome<>> ThemeColorCommands::setAccent(quint32 argb)
{
    if (m_apply) {
        m_apply(argb);
    }
    return m_settings->setAccentValue(argb);
}

}  // namespace sorvantik
