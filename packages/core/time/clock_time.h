#pragma once

#include <QString>

#include <compare>
#include <optional>

namespace sorvantik {

// A time of day in minutes since midnight, 0 to 1439; written "HH:MM".
class ClockTime
{
public:
    // Throws ArgumentError "Keine ClockTime: <minutes> Minuten" outside 0 to 1439.
    static ClockTime fromMinutes(int minutes);
    // Throws ArgumentError "Keine ClockTime: <hour>:<minute>" for an hour outside 0 to 23 or a
    // minute outside 0 to 59.
    static ClockTime of(int hour, int minute);
    // What a teacher types: H:MM, HH:MM, H.MM, HH.MM, HMM or HHMM, blanks around allowed.
    static std::optional<ClockTime> tryParse(const QString& text);
    // An HHMM number (745 for 07:45). 0 stands for a missing time unless midnightIsValue.
    static std::optional<ClockTime> tryFromHhmm(std::optional<int> hhmm, bool midnightIsValue = false);

    int minutes() const noexcept { return m_minutes; }
    int hour() const noexcept { return m_minutes / 60; }
    int minute() const noexcept { return m_minutes % 60; }
    int toHhmm() const noexcept { return hour() * 100 + minute(); }
    QString toString() const;
    int compareTo(ClockTime other) const noexcept
    {
        return (m_minutes > other.m_minutes) - (m_minutes < other.m_minutes);
    }

    friend auto operator<=>(const ClockTime&, const ClockTime&) = default;

private:
    explicit ClockTime(int minutes)
        : m_minutes(minutes)
    {
    }
    int m_minutes;
};

}  // namespace sorvantik
