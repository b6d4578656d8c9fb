#pragma once

#include "packages/core/time/clock_time.h"
#include "packages/timetable/timegrid/day_slot.h"
#include "packages/timetable/timegrid/day_slot_ref.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace sorvantik {

// The lesson slots and breaks of one school day, built from the stored grid rows.
class DaySlots
{
public:
    // An empty list stands for the default grid of 8 periods. Units with a period below 1 or
    // with start ≥ end are dropped, and the first unit of a period wins; a list of nothing but
    // dropped units gives a day without slots.
    static DaySlots of(const std::vector<TimegridUnitEntity>& units);
    // The same, converted once per live list object (main thread only). The entry dies with the
    // list; an empty or missing list is not cached.
    static DaySlots cached(const TimegridUnitList& units);

    // Sorted by period.
    const QList<LessonSlot>& lessons() const noexcept { return m_lessons; }
    // Sorted by period; only between neighbouring periods with a gap in time.
    const QList<BreakSlot>& breaks() const noexcept { return m_breaks; }

    std::optional<LessonSlot> slotFor(int period) const;
    bool isSelectable(int period) const { return indexOf(period) >= 0; }
    // The highest period with a slot, 0 without any.
    int maxSelectable() const noexcept { return m_lessons.isEmpty() ? 0 : m_lessons.last().period; }
    // The run of periods from an exact period start to an exact period end (breaks inside the run
    // belong to it), else a break with exactly these times, else none.
    std::optional<DaySlotRef> locate(ClockTime start, ClockTime end) const;
    // The period or break that contains the time.
    std::optional<DaySlotRef> at(ClockTime time) const;
    std::optional<BreakSlot> breakAfter(int period) const;
    // The earliest start and latest end, in minutes, of the slots of periods 1 … count.
    std::optional<std::pair<int, int>> spanUpTo(int count) const;

    // "DaySlots(8 Stunden, 7 Pausen)"
    QString toString() const;

    // The breaks follow from the lessons and are not compared.
    friend bool operator==(const DaySlots& a, const DaySlots& b) { return a.m_lessons == b.m_lessons; }

private:
    DaySlots(QList<LessonSlot> lessons, QList<BreakSlot> breaks)
        : m_lessons(std::move(lessons))
        , m_breaks(std::move(breaks))
    {
    }
    // Index into m_lessons, -1 when the period has no slot.
    qsizetype indexOf(int period) const;

    QList<LessonSlot> m_lessons;
    QList<BreakSlot> m_breaks;
};

size_t qHash(const DaySlots& daySlots, size_t seed = 0) noexcept;

}  // namespace sorvantik
