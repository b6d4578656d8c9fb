#pragma once

#include "app/core/prefs/app_prefs.h"
#include "packages/core/async/watchable_value.h"

#include <QString>

#include <optional>

namespace sorvantik {

enum class ThemeMode { system, light, dark };

// "ThemeMode.system", "ThemeMode.light", "ThemeMode.dark": the stored form.
QString writtenForm(ThemeMode mode);
std::optional<ThemeMode> themeModeFromWritten(const QString& text);

// The one theme mode of the process. The notifiers of the root and the session container both
// follow it, so a change made inside a session repaints the root view at once.
class ThemeModeStore
{
public:
    static ThemeModeStore& instance();

    ThemeMode value() const { return m_mode.value(); }
    WatchableValue<ThemeMode>& watchable() { return m_mode; }

    // Takes the stored mode; absent or unknown means system. Listeners hear only a change.
    void syncFromPrefs(const AppPrefs& prefs);
    // A new mode takes effect at once; its write is started, not awaited. An unchanged mode
    // writes nothing.
    void setMode(ThemeMode mode, AppPrefs& prefs);

private:
    WatchableValue<ThemeMode> m_mode{ThemeMode::system};
};

}  // namespace sorvantik
