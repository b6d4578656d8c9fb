#include "app/core/services/theme_mode_store.h"

namespace sorvantik {

QString writtenForm(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::system:
        return QStringLiteral("ThemeMode.system");
    case ThemeMode::light:
        return QStringLiteral("ThemeMode.light");
    case ThemeMode::dark:
        return QStringLiteral("ThemeMode.dark");
    }
    return {};
}

std::optional<ThemeMode> themeModeFromWritten(const QString& text)
{
    for (ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark}) {
        if (writtenForm(mode) == text) {
            return mode;
        }
    }
    return std::nullopt;
}

ThemeModeStore& ThemeModeStore::instance()
{
    static ThemeModeStore store;
    return store;
}

void ThemeModeStore::syncFromPrefs(const AppPrefs& prefs)
{
    std::optional<QString> stored;
    try {
        stored = prefs.read(PrefKeys::appThemeMode);
    } catch (const StateError&) {
        // A value of another type is as unknown as an unknown text.
    }
    m_mode.setValue(stored ? themeModeFromWritten(*stored).value_or(ThemeMode::system) : ThemeMode::system);
}

void ThemeModeStore::setMode(ThemeMode mode, AppPrefs& prefs)
{
    if (mode == m_mode.value()) {
        return;
    }
    // Not awaited: the mode holds for this run even if the store refuses it.
    prefs.write(PrefKeys::appThemeMode, writtenForm(mode));
    m_mode.setValue(mode);
}

}  // namespace sorvantik
