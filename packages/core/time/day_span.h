#pragma once

#include "packages/core/time/calendar_day.h"

#include <QString>

#include <optional>

namespace sorvantik {

// An inclusive range of calendar days; a one-day span (start equal to end) is valid.
class DaySpan
{
public:
    // Throws ArgumentError "Keine Tagesspanne: <start> > <end>" when start is after end.
    DaySpan(CalendarDay start, CalendarDay end);

    CalendarDay start() const noexcept { return m_start; }
    CalendarDay end() const noexcept { return m_end; }

    bool contains(CalendarDay day) const noexcept { return day.isBetween(m_start, m_end); }
    // None when the spans share no day.
    std::optional<DaySpan> intersection(const DaySpan& other) const;
    CalendarDay clamp(CalendarDay day) const noexcept;
    CalendarDayRange days() const { return m_start.daysUntilInclusive(m_end); }
    // "2024-08-01..2025-07-31"
    QString toString() const;

    friend bool operator==(const DaySpan&, const DaySpan&) = default;

private:
    CalendarDay m_start;
    CalendarDay m_end;
};

}  // namespace sorvantik
