#pragma once

#include "packages/timetable/timegrid/day_slots.h"

#include <QList>
#include <QString>

#include <set>

namespace sorvantik {

// How many periods a day (or a week) has, how far its lessons reach and how many grid rows to draw.
class DayPeriods
{
public:
    // occupiedThrough: the highest period the day's lessons reach (below 0 counts as 0).
    static DayPeriods of(const DaySlots& daySlots, int occupiedThrough);
    // The maxima over the days and the union of their periods; all 0 for no days.
    static DayPeriods week(const QList<DayPeriods>& days);

    int selectable() const noexcept { return m_selectable; }
    int occupiedThrough() const noexcept { return m_occupiedThrough; }
    int drawableThrough() const noexcept { return m_drawableThrough; }
    const std::set<int>& selectablePeriods() const noexcept { return m_selectablePeriods; }
    bool isSelectable(int period) const { return m_selectablePeriods.contains(period); }

    // At most 8 rows unless lessons reach further, never more than can be drawn.
    int compact() const;
    int full() const;
    // Whether "Spätere Stunden anzeigen" has anything to show.
    bool hasHiddenPeriods() const { return compact() < full(); }

    // "DayPeriods(selectable: 10, occupiedThrough: 6, drawableThrough: 10)"
    QString toString() const;

    friend bool operator==(const DayPeriods&, const DayPeriods&) = default;

private:
    DayPeriods(int selectable, int occupiedThrough, int drawableThrough, std::set<int> selectablePeriods)
        : m_selectable(selectable)
        , m_occupiedThrough(occupiedThrough)
        , m_drawableThrough(drawableThrough)
        , m_selectablePeriods(std::move(selectablePeriods))
    {
    }

    int m_selectable;
    int m_occupiedThrough;
    int m_drawableThrough;
    std::set<int> m_selectablePeriods;
};

size_t qHash(const DayPeriods& periods, size_t seed = 0) noexcept;

}  // namespace sorvantik
