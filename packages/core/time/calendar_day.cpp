/*
 * Converts between calendar dates and the count of days since 1970-01-01 that CalendarDay stores.
 * The arithmetic comes from the civil functions: a day is built through daysFromCarried and its
 * fields are read back through civilFromDays. Text takes a stricter path, as tryParse checks form
 * and existence before it calls of, and parse turns a missing result into an exception.
 */
#include "packages/core/time/calendar_day.h"

#include "packages/core/app_error.h"
#include "packages/core/time/civil_calendar.h"

#include <QDateTime>

#include <cstdlib>

namespace sorvantik {

namespace {

bool isAsciiDigit(QChar c)
{
    // QChar::isDigit would also accept digits of other scripts, which digitsValue can't subtract
    // u'0' from.
    return c >= u'0' && c <= u'9';
}

int digitsValue(const QString& text, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        value = value * 10 + (text.at(i).unicode() - u'0');
    }
    return value;
}

}  // namespace

CalendarDay CalendarDay::of(int64_t year, int64_t month, int64_t day)
{
    return CalendarDay(civil::daysFromCarried(year, month, day));
}

std::optional<CalendarDay> CalendarDay::tryParse(const QString& text)
{
    // The length is tested first because at() needs a valid index.
    if (text.size() != 10 || text.at(4) != u'-' || text.at(7) != u'-') {
        return std::nullopt;
    }
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!isAsciiDigit(text.at(i))) {
            return std::nullopt;
        }
    }
    const int year = digitsValue(text, 0, 4);
    const int month = digitsValue(text, 5, 2);
    const int day = digitsValue(text, 8, 2);
    // A day read from a setting, a file or the wire is never carried over into another one.
    if (!civil::isValidDate(year, month, day)) {
        return std::nullopt;
    }
    return of(year, month, day);
}

CalendarDay CalendarDay::parse(const QString& text)
{
    if (auto day = tryParse(text)) {
        return *day;
    }
    throw FormatException(QStringLiteral("Kein Kalendertag (erwartet YYYY-MM-DD)"), text);
}

CalendarDay CalendarDay::fromDateTime(const QDateTime& dateTime)
{
    return fromDate(dateTime.date());
}

CalendarDay CalendarDay::fromDate(const QDate& date)
{
    return CalendarDay(date.toJulianDay() - civil::kJulianDayOfEpoch);
}

int64_t CalendarDay::year() const
{
    return civil::civilFromDays(m_days).year;
}

int CalendarDay::month() const
{
    return civil::civilFromDays(m_days).month;
}

int CalendarDay::day() const
{
    return civil::civilFromDays(m_days).day;
}

// Day 0 gives floorMod(3, 7) + 1 = 4. floorMod keeps earlier days in range too: day -4 gives 6 + 1
// = 7, a Sunday.
int CalendarDay::weekday() const
{
    // 1970-01-01 was a Thursday.
    return static_cast<int>(civil::floorMod(m_days + 3, 7)) + 1;
}

QDate CalendarDay::toDate() const
{
    return QDate::fromJulianDay(m_days + civil::kJulianDayOfEpoch);
}

QString CalendarDay::toIso() const
{
    char16_t text[32];
    const char16_t* end = civil::writeIsoDay(text, m_days);
    // No terminator is written, so the length comes from the end pointer.
    return QString(reinterpret_cast<const QChar*>(text), end - text);
}

}  // namespace sorvantik
