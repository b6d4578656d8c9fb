#pragma once

#include "packages/core/app_constants.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/time/day_span.h"
#include "packages/core/time/instant.h"

#include <QString>

namespace sorvantik {

// The teacher's own recurring lesson: one class, one weekday, a run of consecutive periods, every
// week or every n-th week within the validity. A single lesson is valid on one day only.
struct ScheduleEntity
{
    QString id;
    QString classId;
    // 1 = Monday … 7 = Sunday.
    int dayOfWeek = 1;
    // The first period, from 1.
    int period = 1;
    // The number of consecutive periods, from 1.
    int duration = 1;
    // The first and the last day on which the lesson may occur.
    DaySpan validity{AppConstants::minDbDate(), AppConstants::maxDbDate()};
    Instant updatedAt;
    // A single lesson entered by the teacher.
    bool isManualOverride = false;
    // 0 or 1: every week; n: every n-th week, counted from the first day of validity.
    int intervalWeeks = 1;

    // The last period the lesson covers.
    int lastPeriod() const noexcept { return period + duration - 1; }
    // Weeks count from the first day of validity, whatever weekday that is.
    bool occursOn(CalendarDay day) const;
    // Same class, weekday, interval, validity and kind; id, periods and time stamp may differ.
    bool hasSameSeriesShapeAs(const ScheduleEntity& other) const;
    // Valid on one day only: a single lesson.
    bool isSingleLesson() const noexcept { return validity.start() == validity.end(); }
    // The validity after a move to weekday: a single lesson takes that weekday of its own week (it
    // would never occur again otherwise); a series keeps its validity.
    DaySpan validityMovedTo(int weekday) const;

    friend bool operator==(const ScheduleEntity&, const ScheduleEntity&) = default;
};

size_t qHash(const ScheduleEntity& schedule, size_t seed = 0) noexcept;

}  // namespace sorvantik
