/*
 * Finds a neighbouring lesson that can be joined with a given one, looking either forward or
 * backward with the same test.
 */
#include "packages/timetable/merge_pair.h"

#include "packages/timetable/lesson_span.h"

namespace sorvantik {

namespace {

bool qualifies(const ScheduleEntity& first, const ScheduleEntity& second)
{
    // The test depends on argument order: with first at period 3 lasting 2, second must start at
    // period 5. tryOf also refuses a joined lesson that would not be a valid span.
    return first.id != second.id && first.hasSameSeriesShapeAs(second) && second.period == first.period + first.duration
           && LessonSpan::tryOf(first.period, first.duration + second.duration).has_value();
}

}  // namespace

std::optional<MergePair> MergePair::withNext(const ScheduleEntity& schedule, const QList<ScheduleEntity>& schedules)
{
    for (const ScheduleEntity& other : schedules) {
        if (qualifies(schedule, other)) {
            return MergePair{schedule, other};
        }
    }
    return std::nullopt;
}

std::optional<MergePair> MergePair::withPrevious(const ScheduleEntity& schedule, const QList<ScheduleEntity>& schedules)
{
    for (const ScheduleEntity& other : schedules) {
        // The candidate takes the first place here, so the pair stays in the order of the day.
        if (qualifies(other, schedule)) {
            return MergePair{other, schedule};
        }
    }
    return std::nullopt;
}

}  // namespace sorvantik
