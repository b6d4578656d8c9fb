/*
 * Formats days and moments as German text with hand-placed dots and colons, so the result does not
 * depend on the system locale; moments are turned into local time first.
 */
#include "app/core/utils/dates/date_helper.h"

#include <QDateTime>
#include <QTime>

namespace sorvantik {

namespace {

QString twoDigits(int value)
{
    // At least two decimal digits, filled with zeros on the left: 7 gives 07, 12 stays 12.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString DateHelper::formatDate(CalendarDay day)
{
    return twoDigits(day.day()) + u'.' + twoDigits(day.month()) + u'.' + QString::number(day.year());
}

QString DateHelper::formatDayMonth(CalendarDay day)
{
    return QString::number(day.day()) + u'.' + QString::number(day.month()) + u'.';
}

QString DateHelper::formatDayMonthYear(CalendarDay day)
{
    return formatDayMonth(day) + QString::number(day.year());
}

QString DateHelper::formatInstantDate(Instant instant)
{
    return formatDate(instant.toLocalDay());
}

QString DateHelper::formatTime(Instant instant)
{
    const QTime time = instant.toDateTime().toLocalTime().time();
    return twoDigits(time.hour()) + u':' + twoDigits(time.minute());
}

}  // namespace sorvantik
