/*
 * Turns booleans and colours into settings text and back; on bad text decodeBool answers false,
 * while decodeArgb throws and so lets SettingsSnapshot fall back.
 */
#include "packages/class_register/classes/setting_key.h"

#include "packages/core/app_error.h"

namespace sorvantik {

QString SettingKeys::encodeBool(const bool& value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

bool SettingKeys::decodeBool(const QString& text)
{
    return text == u"1";
}

QString SettingKeys::encodeArgb(const quint32& argb)
{
    // Padded with zeros to eight digits: 0xFF becomes "000000ff".
    return QStringLiteral("%1").arg(argb, 8, 16, QLatin1Char('0'));
}

quint32 SettingKeys::decodeArgb(const QString& text)
{
    // Leading zeros are allowed, a value beyond 32 bits is not a colour.
    quint64 value = 0;
    // Tells an empty text, which is refused after the loop, from a text of zeros, which is the
    // valid value 0.
    bool any = false;
    for (const QChar c : text) {
        const int digit = c.isDigit()                ? c.unicode() - u'0'
                          : (c >= u'a' && c <= u'f') ? c.unicode() - u'a' + 10
                          : (c >= u'A' && c <= u'F') ? c.unicode() - u'A' + 10
                                                     : -1;
        if (digit < 0) {
            throw FormatException(QStringLiteral("Kein ARGB-Hex"), text);
        }
        // Each digit moves the value up by four bits: "1ff" gives 1, then 31, then 511.
        value = value * 16 + static_cast<quint64>(digit);
        // Checked after every digit, so the value is at most 0xFFFFFFFF before the next
        // multiplication and the 64-bit arithmetic cannot overflow.
        if (value > 0xFFFFFFFFu) {
            throw FormatException(QStringLiteral("Kein ARGB-Hex"), text);
        }
        any = true;
    }
    if (!any) {
        throw FormatException(QStringLiteral("Kein ARGB-Hex"), text);
    }
    return static_cast<quint32>(value);
}

}  // namespace sorvantik
