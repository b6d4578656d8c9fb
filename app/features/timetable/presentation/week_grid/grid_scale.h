#pragma once

#include "app/features/timetable/timetable_week.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"

#include <QList>

namespace sorvantik {

// The minutes a timetable view draws, from the earliest start to the latest end.
struct MinuteSpan
{
    int start = 0;
    int end = 60;

    int minutes() const noexcept { return end - start; }
    friend bool operator==(const MinuteSpan&, const MinuteSpan&) = default;
};

// Pixels per minute by the theme's vertical visual density: 1.4 below 0, 2.2 above, else 1.8
// (also for a density that is not a number).
double densityBasePpm(double verticalDensity);

// The span of the slots of periods 1 … visibleCount; minute 0 to 60 when none of them has a slot.
// Every weekday shares the time grid, so firstDay changes nothing.
MinuteSpan weekSpan(const TimegridUnitList& units, int visibleCount, int firstDay = 1);

// The week grid's scale: the height left for the body spread over the span, between the base
// and twice the base. availableHeight is the week view's whole content height.
double desktopScale(double base, double availableHeight, int untisRowHeight, bool latePeriodsRowShown,
                    const MinuteSpan& span);

// 26 pixels per off-grid entry of the fullest day; 0 when no day has one.
int untisDayRowHeight(const QList<TimetableDayData>& days);

}  // namespace sorvantik
