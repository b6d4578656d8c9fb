/*
 * Converts between ISO-8601 text, Qt date-times, calendar days and one signed count of
 * microseconds since the epoch. tryParseIso tries three readers in turn: a bare day, the program's
 * own UTC form through canonicalUtc, and a general pattern that also handles zones and local time.
 * Calculations split the count into whole days and a time of day with floorDiv, so moments before
 * 1970 still get a time of day that is not negative.
 */
#include "packages/core/time/instant.h"

#include "packages/core/app_error.h"
#include "packages/core/time/civil_calendar.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace sorvantik {

namespace {

constexpr int64_t kMicrosPerSecond = 1'000'000;
constexpr int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;
constexpr int64_t kMaxMillis = 8'640'000'000'000'000;

// Microseconds since the epoch of a local wall-clock reading.
int64_t localToEpochMicros(int64_t wallMicros)
{
    // Rounding down keeps ofDay at zero or above: a wall reading of -1 is day -1 with
    // 86,399,999,999 microseconds, where plain division would give day 0 and a negative time.
    const int64_t days = civil::floorDiv(wallMicros, kMicrosPerDay);
    const int64_t ofDay = wallMicros - days * kMicrosPerDay;
    const int64_t seconds = ofDay / kMicrosPerSecond;
    const int64_t micros = ofDay % kMicrosPerSecond;
    // Qt supplies the zone offset in force on that date. QDateTime holds milliseconds at best, so
    // it gets whole seconds and the microseconds are added afterwards.
    const QDateTime local(
        CalendarDay::fromEpochDays(days).toDate(),
        QTime(static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60)),
        Qt::LocalTime);
    return local.toMSecsSinceEpoch() * 1000 + micros;
}

// A date and time of day that exist: nothing read is carried over into another moment.
bool existingMoment(int64_t year, int64_t month, int64_t day, int64_t hours, int64_t minutes, int64_t seconds)
{
    return civil::isValidDate(year, month, day) && hours < 24 && minutes < 60 && seconds < 60;
}

// The form this program writes, "YYYY-MM-DDTHH:MM:SS[.fraction]Z", read without the pattern below
// (which reads it to the same value): microseconds since the epoch, or none for any other text.
std::optional<int64_t> canonicalUtc(const QString& text)
{
    const qsizetype size = text.size();
    // "YYYY-MM-DDTHH:MM:SSZ" has 20 characters. Testing the size first keeps the fixed positions
    // read below inside the text.
    if (size < 20 || text.at(size - 1) != u'Z') {
        return std::nullopt;
    }
    const auto digits = [&](qsizetype from, qsizetype count) -> std::optional<int64_t> {
        int64_t value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9') {
                return std::nullopt;
            }
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    if (text.at(4) != u'-' || text.at(7) != u'-' || text.at(10) != u'T' || text.at(13) != u':' || text.at(16) != u':') {
        return std::nullopt;
    }
    int64_t fractionMicros = 0;
    if (size > 20) {
        // Longer fractions are left to the pattern.
        const qsizetype fractionDigits = size - 21;
        // The 21 characters taken off are the 20 of the short form and the point. All fraction
        // digits must be digits, even those after the sixth that do not count.
        if (text.at(19) != u'.' || fractionDigits < 1 || fractionDigits > 9 || !digits(20, fractionDigits)) {
            return std::nullopt;
        }
        // The first six digits count, filled up to six.
        fractionMicros = *digits(20, std::min<qsizetype>(fractionDigits, 6));
        // ".5" is read as 5 and becomes 500,000 microseconds; ".000005" stays 5.
        for (qsizetype i = fractionDigits; i < 6; ++i) {
            fractionMicros *= 10;
        }
    }
    const auto year = digits(0, 4);
    const auto month = digits(5, 2);
    const auto day = digits(8, 2);
    const auto hours = digits(11, 2);
    const auto minutes = digits(14, 2);
    const auto seconds = digits(17, 2);
    if (!year || !month || !day || !hours || !minutes || !seconds
        || !existingMoment(*year, *month, *day, *hours, *minutes, *seconds)) {
        return std::nullopt;
    }
    // existingMoment has passed, so no month or day is carried over here. "1970-01-02T00:00:01.5Z"
    // gives 86,400,000,000 + 1,000,000 + 500,000 = 86,401,500,000.
    return civil::daysFromCarried(*year, *month, *day) * kMicrosPerDay
           + ((*hours * 60 + *minutes) * 60 + *seconds) * kMicrosPerSecond + fractionMicros;
}

}  // namespace

Instant Instant::now()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return Instant(std::chrono::duration_cast<Duration>(sinceEpoch).count());
}

Instant Instant::utc(int64_t year, int64_t month, int64_t day)
{
    return Instant(civil::daysFromCarried(year, month, day) * kMicrosPerDay + 12 * 3600 * kMicrosPerSecond);
}

Instant Instant::fromEpochMillis(int64_t millis)
{
    // The bound is tested before multiplying: 8.64e15 ms become 8.64e18 microseconds, which still
    // fits below the int64_t limit of about 9.22e18.
    if (millis < -kMaxMillis || millis > kMaxMillis) {
        throw ArgumentError(QStringLiteral("Zeitpunkt außerhalb des Bereichs: ") + QString::number(millis)
                            + QStringLiteral(" ms"));
    }
    return Instant(millis * 1000);
}

Instant Instant::fromDateTime(const QDateTime& dateTime)
{
    // The result is exact to the millisecond, since QDateTime carries nothing finer.
    return Instant(dateTime.toMSecsSinceEpoch() * 1000);
}

std::optional<Instant> Instant::tryParseIso(const QString& text)
{
    // A bare day must be caught before the pattern, which matches it too and, finding no zone,
    // would take it for local midnight.
    if (const auto day = CalendarDay::tryParse(text)) {
        return Instant(day->epochDays() * kMicrosPerDay);
    }
    // None here is not yet a refusal; the text still goes to the pattern.
    if (const auto canonical = canonicalUtc(text)) {
        return Instant(*canonical);
    }
    // Date, optional time, optional zone; "-" and ":" may be left out. \z, not $: a trailing
    // line break is not part of a date.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?[0-9]{4,6})-?([0-9][0-9])-?([0-9][0-9])(?:[ T]([0-9][0-9])(?::?([0-9][0-9])(?::?([0-9][0-9])(?:[.,]([0-9]+))?)?)?( ?[zZ]| ?([-+])([0-9][0-9])(?::?([0-9][0-9]))?)?)?\z)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // A group that took no part in the match is empty and counts as 0, so "2024-05-01T10" means
    // 10:00:00.
    const auto number = [&](int group) -> int64_t {
        const QString part = match.captured(group);
        return part.isEmpty() ? 0 : part.toLongLong();
    };
    // Groups 10 and 11 are the hours and minutes of the zone offset; both are 0 for "Z" or no
    // zone.
    if (!existingMoment(number(1), number(2), number(3), number(4), number(5), number(6)) || number(10) > 23
        || number(11) > 59) {
        return std::nullopt;
    }
    // Digits after the sixth are cut off, not rounded. Zeros are filled in on the right because
    // these are decimal places: "25" becomes 250,000.
    QString fraction = match.captured(7).left(6);
    const int64_t fractionMicros = fraction.isEmpty() ? 0 : fraction.leftJustified(6, u'0').toLongLong();

    const int64_t wall = civil::daysFromCarried(number(1), number(2), number(3)) * kMicrosPerDay
                         + ((number(4) * 60 + number(5)) * 60 + number(6)) * kMicrosPerSecond + fractionMicros;
    // Group 8 is the whole zone, either "Z" or an offset.
    if (match.captured(8).isEmpty()) {
        return Instant(localToEpochMicros(wall));
    }
    int64_t offsetMinutes = number(10) * 60 + number(11);
    if (match.captured(9) == u'-') {
        offsetMinutes = -offsetMinutes;
    }
    // The wall clock runs ahead of UTC by the offset, so it is subtracted: 10:00+02:00 is 08:00
    // UTC, and 10:00-02:00 is 12:00 UTC.
    return Instant(wall - offsetMinutes * 60 * kMicrosPerSecond);
}

Instant Instant::parseIso(const QString& text)
{
    if (auto instant = tryParseIso(text)) {
        return *instant;
    }
    throw FormatException(QStringLiteral("Kein Zeitpunkt (erwartet ISO-8601)"), text);
}

int64_t Instant::epochMillis() const noexcept
{
    return civil::floorDiv(m_micros, 1000);
}

int64_t Instant::epochSeconds() const noexcept
{
    return civil::floorDiv(m_micros, kMicrosPerSecond);
}

CalendarDay Instant::toLocalDay() const
{
    // Rounding down in epochMillis matters here: one microsecond before a local midnight must
    // still fall on the earlier day.
    return CalendarDay::fromDate(QDateTime::fromMSecsSinceEpoch(epochMillis(), Qt::LocalTime).date());
}

CalendarDay Instant::toUtcDay() const
{
    return CalendarDay::fromEpochDays(civil::floorDiv(m_micros, kMicrosPerDay));
}

QDateTime Instant::toDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(epochMillis(), Qt::UTC);
}

QString Instant::toIso() const
{
    const int64_t days = civil::floorDiv(m_micros, kMicrosPerDay);
    const int64_t ofDay = m_micros - days * kMicrosPerDay;
    const int64_t seconds = ofDay / kMicrosPerSecond;
    const int64_t micros = ofDay % kMicrosPerSecond;
    char16_t text[64];
    char16_t* end = civil::writeIsoDay(text, days);
    *end++ = u'T';
    end = civil::writePadded(end, seconds / 3600, 2);
    *end++ = u':';
    end = civil::writePadded(end, seconds / 60 % 60, 2);
    *end++ = u':';
    end = civil::writePadded(end, seconds % 60, 2);
    *end++ = u'.';
    end = civil::writePadded(end, micros / 1000, 3);
    // 500,000 microseconds are written as ".500" and 500,001 as ".500001", so no digit is lost.
    if (micros % 1000 != 0) {
        end = civil::writePadded(end, micros % 1000, 3);
    }
    *end++ = u'Z';
    return QString(reinterpret_cast<const QChar*>(text), end - text);
}

}  // namespace sorvantik
