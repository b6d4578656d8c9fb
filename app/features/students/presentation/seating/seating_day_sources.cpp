/*
 * Holds the day data and desk labels of a class while the plan's date and metric move. follow()
 * compares the wanted keys with the last ones and renews only the watches that need it; each new
 * value replaces the stored map before onChange runs, so the lookups already answer from the new
 * data.
 */
#include "app/features/students/presentation/seating/seating_day_sources.h"

#include "packages/injection/container.h"

namespace sorvantik {

SeatingDaySources::SeatingDaySources(std::function<void()> onChange)
    : m_onChange(std::move(onChange))
{
}

void SeatingDaySources::follow(Container& container, const QString& classId, CalendarDay date, SeatMetric metric)
{
    // Must be compared before m_container is overwritten. Another container renews both watches,
    // even with equal keys.
    const bool newContainer = &container != m_container;
    m_container = &container;
    const ClassDayKey dayKey{classId, date};
    // The stored key is empty at first, so the first call always subscribes. A later change of the
    // metric alone leaves this watch as it is.
    if (newContainer || dayKey != m_dayKey) {
        m_dayKey = dayKey;
        m_dayWatch = container.listen(
            seatingPlanDailyDataProvider(dayKey),
            [this](const AsyncValue<DailyMap>*, const AsyncValue<DailyMap>& value) {
                const DailyMap* data = value.valueOrNull();
                // An error empties the map even when the value still carries earlier data, so no
                // outdated day is shown.
                m_daily = data != nullptr && !value.hasError() ? *data : DailyMap();
                m_onChange();
            },
            {}, true);
    }
    const ClassMetricKey metricKey{classId, metric};
    if (newContainer || metricKey != m_metricKey) {
        m_metricKey = metricKey;
        m_labelWatch = container.listen(
            studentMetricsProvider(metricKey),
            [this](const LabelMap*, const LabelMap& labels) {
                m_labels = labels;
                m_onChange();
            },
            {}, true);
    }
}

StudentDailyData SeatingDaySources::dayOf(const QString& studentId) const
{
    // A pupil without an entry gets default day data. The result is a copy, so it outlasts the
    // next replacement of the map.
    const StudentDailyData* day = m_daily.find(studentId);
    return day != nullptr ? *day : StudentDailyData();
}

std::optional<DeskLabel> SeatingDaySources::labelOf(const QString& studentId) const
{
    const DeskLabel* label = m_labels.find(studentId);
    return label != nullptr ? std::optional<DeskLabel>(*label) : std::nullopt;
}

}  // namespace sorvantik
