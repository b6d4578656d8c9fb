#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/day_span.h"
#include "packages/core/school_year/holiday_source.h"
#include "packages/core/school_year/holiday_type.h"
#include "packages/core/time/instant.h"

#include <QString>

#include <optional>

namespace sorvantik {

// One holiday of the merged list: downloaded (id "cache|start|end", a type, updatedAt the epoch)
// or a row of the holidays table (its id, no type).
struct HolidayEntity
{
    QString id;
    QString name;
    DaySpan span;
    QString schoolYear;
    HolidaySource source = HolidaySource::manual;
    std::optional<HolidayType> type;
    Instant updatedAt;

    bool includesDate(CalendarDay day) const { return span.contains(day); }
    // The start and end days as "YYYY-MM-DD|YYYY-MM-DD": what identifies a downloaded holiday.
    QString key() const;

    friend bool operator==(const HolidayEntity&, const HolidayEntity&) = default;
};

size_t qHash(const HolidayEntity& holiday, size_t seed = 0) noexcept;

// The key of a downloaded holiday: both days joined with "|".
QString holidayKey(CalendarDay start, CalendarDay end);

}  // namespace sorvantik
