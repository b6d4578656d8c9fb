#pragma once

#include "packages/timetable/schedule_entity.h"

#include <QList>

#include <optional>

namespace sorvantik {

// Two lessons of the same series shape where second begins right after first ends.
struct MergePair
{
    ScheduleEntity first;
    ScheduleEntity second;

    // The first pair (schedule, x) over the class's schedules in list order.
    static std::optional<MergePair> withNext(const ScheduleEntity& schedule, const QList<ScheduleEntity>& schedules);
    // The first pair (x, schedule) over the class's schedules in list order.
    static std::optional<MergePair> withPrevious(const ScheduleEntity& schedule,
                                                 const QList<ScheduleEntity>& schedules);

    // The last period of the joined lesson.
    int lastPeriod() const noexcept { return first.period + first.duration + second.duration - 1; }

    friend bool operator==(const MergePair&, const MergePair&) = default;
};

}  // namespace sorvantik
