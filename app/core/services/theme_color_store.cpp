/*
 * Keeps the accent colour in one store for the process and converts it to and from its stored
 * text. A change starts the write and then publishes the value; an unchanged colour does neither.
 */
#include "app/core/services/theme_color_store.h"

#include "packages/core/app_error.h"

#include <QRegularExpression>

namespace sorvantik {

QString encodeArgb(quint32 argb)
{
    return QStringLiteral("%1").arg(argb, 8, 16, QLatin1Char('0'));
}

quint32 decodeArgb(const QString& text)
{
    // The pattern is needed because toLongLong() with base 16 would also take a 0x prefix.
    static const QRegularExpression hex(QStringLiteral("^[+-]?[0-9A-Fa-f]+$"));
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qlonglong value = hex.match(trimmed).hasMatch() ? trimmed.toLongLong(&ok, 16) : 0;
    // ok is also false for digits that overflow 64 bits.
    if (!ok) {
        throw FormatException(QStringLiteral("Kein ARGB-Hex"), text);
    }
    // Negative values wrap: -1 becomes 0xFFFFFFFF.
    return static_cast<quint32>(static_cast<qulonglong>(value) & 0xFFFFFFFFu);
}

ThemeColorStore& ThemeColorStore::instance()
{
    static ThemeColorStore store;
    return store;
}

void ThemeColorStore::syncFromPrefs(const AppPrefs& prefs)
{
    quint32 color = kDefaultColor;
    try {
        if (const auto stored = prefs.read(PrefKeys::themeColor)) {
            color = decodeArgb(*stored);
        }
    } catch (const AppError&) {
        // Unreadable: the default colour, as if nothing were stored.
    }
    m_color.setValue(color);
}

void ThemeColorStore::setColor(quint32 argb, AppPrefs& prefs)
{
    if (argb == m_color.value()) {
        return;
    }
    prefs.write(PrefKeys::themeColor, encodeArgb(argb));
    m_color.setValue(argb);
}

}  // namespace sorvantik
