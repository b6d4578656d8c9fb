#pragma once

#include "packages/timetable/schedule_entity.h"

#include <QList>

#include <optional>

namespace sorvantik {

// A lesson of several periods to be split into single periods: it keeps its first period and
// every further period becomes a lesson of its own.
struct SplitPlan
{
    ScheduleEntity schedule;

    // None for a single-period lesson.
    static std::optional<SplitPlan> of(const ScheduleEntity& schedule);

    // The periods that receive a new single-period lesson, ascending.
    QList<int> newPeriods() const;

    friend bool operator==(const SplitPlan&, const SplitPlan&) = default;
};

}  // namespace sorvantik
