#pragma once

#include "app/core/prefs/app_prefs.h"
#include "packages/core/async/watchable_value.h"

#include <QString>

namespace sorvantik {

// ARGB as stored: lower-case hexadecimal, left-padded with "0" to eight digits.
QString encodeArgb(quint32 argb);
// Base-16 text with an optional sign; the value keeps its lower 32 bits. Anything else throws
// FormatException "Kein ARGB-Hex".
quint32 decodeArgb(const QString& text);

// The one accent colour of the process, followed by the notifiers of both containers.
class ThemeColorStore
{
public:
    static constexpr quint32 kDefaultColor = 0xFF007AFF;

    static ThemeColorStore& instance();

    quint32 value() const { return m_color.value(); }
    WatchableValue<quint32>& watchable() { return m_color; }

    // Takes the stored colour; absent or unreadable means the default, without a report.
    void syncFromPrefs(const AppPrefs& prefs);
    // A new colour takes effect at once; its write is started, not awaited.
    void setColor(quint32 argb, AppPrefs& prefs);

private:
    WatchableValue<quint32> m_color{kDefaultColor};
};

}  // namespace sorvantik
