#pragma once

#include "packages/core/time/calendar_day.h"

#include <QString>

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>

class QDateTime;

namespace sorvantik {

// A moment in time in UTC: a signed count of microseconds since 1970-01-01T00:00:00Z.
class Instant
{
public:
    using Duration = std::chrono::microseconds;

    Instant() = default;  // the epoch

    // The system clock; code that must be testable reads time through a Clock instead.
    static Instant now();
    // Noon UTC of the date (month and day carry over as in CalendarDay::of).
    static Instant utc(int64_t year, int64_t month, int64_t day);
    // 1970-01-01T00:00:00Z, the time stamp of values that were never stored.
    static Instant epoch() { return Instant(); }
    static Instant fromEpochMicros(int64_t micros) { return Instant(micros); }
    // Throws ArgumentError outside ±8,640,000,000,000,000 ms.
    static Instant fromEpochMillis(int64_t millis);
    static Instant fromDateTime(const QDateTime& dateTime);
    // A bare calendar day is its UTC midnight; a date-time without zone is local time. A date or
    // time that does not exist ("2023-02-29", "24:00", "10:60") gives none.
    static std::optional<Instant> tryParseIso(const QString& text);
    // Throws FormatException "Kein Zeitpunkt (erwartet ISO-8601)".
    static Instant parseIso(const QString& text);

    int64_t epochMicros() const noexcept { return m_micros; }
    // Rounded towards minus infinity, so a moment stays in its millisecond or second.
    int64_t epochMillis() const noexcept;
    int64_t epochSeconds() const noexcept;

    Instant plus(Duration duration) const { return Instant(m_micros + duration.count()); }
    Instant minus(Duration duration) const { return Instant(m_micros - duration.count()); }
    Duration since(Instant earlier) const { return Duration(m_micros - earlier.m_micros); }

    // The day on which the moment falls in the device's local time zone.
    CalendarDay toLocalDay() const;
    // The day on which the moment falls in UTC.
    CalendarDay toUtcDay() const;
    QDateTime toDateTime() const;
    // "YYYY-MM-DDTHH:MM:SS.mmmZ", with three more fraction digits when there are microseconds.
    QString toIso() const;

    bool isBefore(Instant other) const noexcept { return *this < other; }
    bool isAfter(Instant other) const noexcept { return *this > other; }

    friend auto operator<=>(const Instant&, const Instant&) = default;

private:
    explicit Instant(int64_t micros)
        : m_micros(micros)
    {
    }
    int64_t m_micros = 0;
};

}  // namespace sorvantik
