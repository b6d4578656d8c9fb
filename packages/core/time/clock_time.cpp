/*
 * Checks and builds times of day from minutes, hour and minute, typed text or an HHMM number, and
 * keeps them as one count of minutes since midnight. The fromMinutes and of factories throw on a
 * value out of range; the two try methods return none instead.
 */
#include "packages/core/time/clock_time.h"

#include "packages/core/app_error.h"

#include <QRegularExpression>

namespace sorvantik {

ClockTime ClockTime::fromMinutes(int minutes)
{
    if (minutes < 0 || minutes > 1439) {
        throw ArgumentError(QStringLiteral("Keine ClockTime: ") + QString::number(minutes)
                            + QStringLiteral(" Minuten"));
    }
    return ClockTime(minutes);
}

ClockTime ClockTime::of(int hour, int minute)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        throw ArgumentError(QStringLiteral("Keine ClockTime: ") + QString::number(hour) + u':'
                            + QString::number(minute));
    }
    return ClockTime(hour * 60 + minute);
}

std::optional<ClockTime> ClockTime::tryParse(const QString& text)
{
    // Without a separator the last two digits are the minutes: 745 is 7:45.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,2})[:.]?([0-9]{2})$"));
    // For "745" the first group takes "74" and then gives back the 4, since two digits must remain
    // for the minutes: 7 and 45.
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    if (hour > 23 || minute > 59) {
        return std::nullopt;
    }
    return ClockTime(hour * 60 + minute);
}

std::optional<ClockTime> ClockTime::tryFromHhmm(std::optional<int> hhmm, bool midnightIsValue)
{
    if (!hhmm || *hhmm < 0 || (*hhmm == 0 && !midnightIsValue)) {
        return std::nullopt;
    }
    // 1260 splits into 12 and 60 and is refused, although it is smaller than 2359.
    const int hour = *hhmm / 100;
    const int minute = *hhmm % 100;
    if (hour > 23 || minute > 59) {
        return std::nullopt;
    }
    return ClockTime(hour * 60 + minute);
}

QString ClockTime::toString() const
{
    return QString::number(hour()).rightJustified(2, u'0') + u':' + QString::number(minute()).rightJustified(2, u'0');
}

}  // namespace sorvantik
