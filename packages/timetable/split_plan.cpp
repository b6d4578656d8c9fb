/*
 * Lists the periods to split off: period 3 with duration 3 ends at 5, so 4 and 5 need lessons of
 * their own.
 */
#include "packages/timetable/split_plan.h"

namespace sorvantik {

std::optional<SplitPlan> SplitPlan::of(const ScheduleEntity& schedule)
{
    if (schedule.duration < 2) {
        return std::nullopt;
    }
    return SplitPlan{schedule};
}

QList<int> SplitPlan::newPeriods() const
{
    QList<int> periods;
    for (int period = schedule.period + 1; period <= schedule.lastPeriod(); ++period) {
        periods.append(period);
    }
    return periods;
}

}  // namespace sorvantik
