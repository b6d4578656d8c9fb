#pragma once

#include "app/features/students/seating_plan/seating_plan_providers.h"
#include "packages/core/async/stream.h"

#include <functional>
#include <optional>

namespace sorvantik {

class Container;

// The day data and desk labels of a class for the plan's current date and metric. The keys move
// with the plan, so the watches are made again whenever the date, the metric or the container
// changes; `onChange` hears every new value.
class SeatingDaySources
{
public:
    using DailyMap = InsertionOrderedMap<QString, StudentDailyData>;
    using LabelMap = InsertionOrderedMap<QString, DeskLabel>;

    explicit SeatingDaySources(std::function<void()> onChange);

    void follow(Container& container, const QString& classId, CalendarDay date, SeatMetric metric);

    // Empty while loading or failed.
    const DailyMap& daily() const { return m_daily; }
    const LabelMap& labels() const { return m_labels; }
    StudentDailyData dayOf(const QString& studentId) const;
    std::optional<DeskLabel> labelOf(const QString& studentId) const;

private:
    std::function<void()> m_onChange;
    Container* m_container = nullptr;
    std::optional<ClassDayKey> m_dayKey;
    std::optional<ClassMetricKey> m_metricKey;
    DailyMap m_daily;
    LabelMap m_labels;
    Subscription m_dayWatch;
    Subscription m_labelWatch;
};

}  // namespace sorvantik
