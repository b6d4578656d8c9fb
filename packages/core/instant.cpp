/*
 * Represents a point in time as microseconds since the epoch and converts it to and from days,
 * QDateTime, milliseconds and ISO text. The arithmetic runs in UTC; the local zone matters only
 * for text without a zone and in toLocalDay. Splitting into days uses floorDiv, so the part within
 * the day stays non-negative before 1970 as well. parseIso relies on tryParseIso and turns its
 * empty result into an exception.
 */
#include "packages/core/instant.h"

#include "packages/core/app_error.h"
#include "packages/core/civil_calendar.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cstdlib>

namespace sorvantik {

namespace {

constexpr int64_t kMicrosPerSecond = 1'000'000;
constexpr int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;
// Times 1000 this is 8.64e18, still below the int64 limit of about 9.22e18, so the multiplication
// in fromEpochMillis cannot overflow.
constexpr int64_t kMaxMillis = 8'640'000'000'000'000;

QString pad(int64_t value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}

// Microseconds since the epoch of a local wall-clock reading (fields already carried over).
int64_t localToEpochMicros(int64_t wallMicros)
{
    // Rounds down, not towards zero: -1 microsecond is day -1 with 86,399,999,999 microseconds
    // left, which gives a valid QTime.
    const int64_t days = civil::floorDiv(wallMicros, kMicrosPerDay);
    const int64_t ofDay = wallMicros - days * kMicrosPerDay;
    const int64_t seconds = ofDay / kMicrosPerSecond;
    const int64_t micros = ofDay % kMicrosPerSecond;
    const QDateTime local(
        CalendarDay::fromEpochDays(days).toDate(),
        QTime(static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60)),
        Qt::LocalTime);
    // QDateTime resolves only milliseconds, so whole seconds go through the zone conversion and
    // the microseconds are added afterwards.
    return local.toMSecsSinceEpoch() * 1000 + micros;
}

}  // namespace

Instant Instant::now()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return Instant(std::chrono::duration_cast<Duration>(sinceEpoch).count());
}

Instant Instant::utc(int64_t year, int64_t month, int64_t day)
{
    // The result is noon UTC of the day, 12 hours after its start.
    return Instant(civil::daysFromCarried(year, month, day) * kMicrosPerDay + 12 * 3600 * kMicrosPerSecond);
}

Instant Instant::fromEpochMillis(int64_t millis)
{
    if (millis < -kMaxMillis || millis > kMaxMillis) {
        throw ArgumentError(QStringLiteral("Zeitpunkt außerhalb des Bereichs: ") + QString::number(millis)
                            + QStringLiteral(" ms"));
    }
    return Instant(millis * 1000);
}

Instant Instant::fromDateTime(const QDateTime& dateTime)
{
    return Instant(dateTime.toMSecsSinceEpoch() * 1000);
}

std::optional<Instant> Instant::tryParseIso(const QString& text)
{
    // A text that CalendarDay accepts becomes midnight UTC and never reaches the local-time branch
    // below.
    if (const auto day = CalendarDay::tryParse(text)) {
        return Instant(day->epochDays() * kMicrosPerDay);
    }
    // Date, optional time, optional zone; "-" and ":" may be left out. \z, not $: a trailing
    // line break is not part of a date.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?[0-9]{4,6})-?([0-9][0-9])-?([0-9][0-9])(?:[ T]([0-9][0-9])(?::?([0-9][0-9])(?::?([0-9][0-9])(?:[.,]([0-9]+))?)?)?( ?[zZ]| ?([-+])([0-9][0-9])(?::?([0-9][0-9]))?)?)?\z)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // A group that did not take part in the match counts as 0, so "2024-01-31T10Z" means 10:00:00.
    const auto number = [&](int group) -> int64_t {
        const QString part = match.captured(group);
        return part.isEmpty() ? 0 : part.toLongLong();
    };
    // Digits after the sixth are cut off and shorter fractions are filled up on the right: "5"
    // becomes 500000, "1234567" becomes 123456.
    QString fraction = match.captured(7).left(6);
    const int64_t fractionMicros = fraction.isEmpty() ? 0 : fraction.leftJustified(6, u'0').toLongLong();

    // Fields beyond their range carry over instead of failing: hour 24 on 31 January is midnight
    // on 1 February.
    const int64_t wall = civil::daysFromCarried(number(1), number(2), number(3)) * kMicrosPerDay
                         + ((number(4) * 60 + number(5)) * 60 + number(6)) * kMicrosPerSecond + fractionMicros;
    // Group 8 holds either the Z or the whole offset; without it the reading is local time.
    if (match.captured(8).isEmpty()) {
        return Instant(localToEpochMicros(wall));
    }
    int64_t offsetMinutes = number(10) * 60 + number(11);
    if (match.captured(9) == u'-') {
        offsetMinutes = -offsetMinutes;
    }
    // The offset is how far the local clock runs ahead of UTC, hence the minus: 10:00+02:00 has
    // 120 minutes and becomes 08:00 UTC. Z leaves groups 9 to 11 empty and so subtracts 0.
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
    // Rounds down before the epoch too: -1 microsecond is millisecond -1, not 0.
    return civil::floorDiv(m_micros, 1000);
}

int64_t Instant::epochSeconds() const noexcept
{
    return civil::floorDiv(m_micros, kMicrosPerSecond);
}

CalendarDay Instant::toLocalDay() const
{
    // May differ from toUtcDay: 23:30 UTC is already the next day in a zone one hour ahead.
    return CalendarDay::fromDate(QDateTime::fromMSecsSinceEpoch(epochMillis(), Qt::LocalTime).date());
}

CalendarDay Instant::toUtcDay() const
{
    return CalendarDay::fromEpochDays(civil::floorDiv(m_micros, kMicrosPerDay));
}

QDateTime Instant::toDateTime() const
{
    // Anything finer than a millisecond is lost here, unlike in toIso.
    return QDateTime::fromMSecsSinceEpoch(epochMillis(), Qt::UTC);
}

QString Instant::toIso() const
{
    const int64_t days = civil::floorDiv(m_micros, kMicrosPerDay);
    const int64_t ofDay = m_micros - days * kMicrosPerDay;
    const int64_t seconds = ofDay / kMicrosPerSecond;
    const int64_t micros = ofDay % kMicrosPerSecond;
    QString text = CalendarDay::fromEpochDays(days).toIso() + u'T' + pad(seconds / 3600, 2) + u':'
                   + pad(seconds / 60 % 60, 2) + u':' + pad(seconds % 60, 2) + u'.' + pad(micros / 1000, 3);
    // Three more digits appear only when needed: 250000 microseconds give ".250", 1500 give
    // ".001500".
    if (micros % 1000 != 0) {
        text += pad(micros % 1000, 3);
    }
    return text + u'Z';
}

}  // namespace sorvantik
