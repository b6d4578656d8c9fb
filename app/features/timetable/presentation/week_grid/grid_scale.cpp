/*
 * Derives the week grid's vertical measures: the density gives a base scale, the time grid gives
 * the minutes to show, and desktopScale stretches the base to fill the height left over.
 */
#include "app/features/timetable/presentation/week_grid/grid_scale.h"

#include "packages/timetable/timegrid/day_slots.h"

#include <algorithm>
#include <cmath>

namespace sorvantik {

namespace {

constexpr double dayHeaderHeight = 65;
constexpr double latePeriodsRowHeight = 36;
constexpr int untisEntryRowHeight = 26;

}  // namespace

double densityBasePpm(double verticalDensity)
{
    // NaN is caught first because it would fail the test below and end up with the largest scale.
    if (std::isnan(verticalDensity) || verticalDensity == 0) {
        return 1.8;
    }
    return verticalDensity < 0 ? 1.4 : 2.2;
}

MinuteSpan weekSpan(const TimegridUnitList& units, int visibleCount, int firstDay)
{
    (void)firstDay;
    const DaySlots slots = DaySlots::cached(units);
    const std::optional<std::pair<int, int>> span = slots.spanUpTo(visibleCount);
    if (!span) {
        return MinuteSpan{0, 60};
    }
    return MinuteSpan{span->first, span->second};
}

double desktopScale(double base, double availableHeight, int untisRowHeight, bool latePeriodsRowShown,
                    const MinuteSpan& span)
{
    const double available =
        availableHeight - dayHeaderHeight - untisRowHeight - (latePeriodsRowShown ? latePeriodsRowHeight : 0);
    const int minutes = span.minutes();
    // Guards the division against an empty or reversed span.
    if (minutes <= 0) {
        return base;
    }
    // With base 1.8, height 1200, 52 for entries and the late row shown, 1047 pixels remain; over
    // 360 minutes that is about 2.9, within 1.8 to 3.6. With too little height the base wins and
    // the grid grows taller than the space.
    return std::clamp(available / minutes, base, 2 * base);
}

int untisDayRowHeight(const QList<TimetableDayData>& days)
{
    qsizetype most = 0;
    for (const TimetableDayData& day : days) {
        most = std::max(most, day.dayEntries.size());
    }
    return int(most) * untisEntryRowHeight;
}

}  // namespace sorvantik
