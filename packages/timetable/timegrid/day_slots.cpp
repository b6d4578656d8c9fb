/*
 * Turns stored grid units into a sorted list of lesson slots plus the breaks between them, and
 * answers lookups by period or clock time on that result. Building filters the units, sorts them
 * and then derives the breaks from neighbouring slots; the lookups depend on that order and on one
 * slot per period. The cached path keeps finished conversions in one function-local cache shared
 * by its callers and rebuilds them through the same conversion.
 */
#include "packages/timetable/timegrid/day_slots.h"

#include "packages/timetable/timegrid/timegrid.h"

#include <QHashFunctions>
#include <QSet>

#include <algorithm>
#include <unordered_map>

namespace sorvantik {

namespace {

constexpr int kDefaultPeriods = 8;

DaySlots buildDefault()
{
    // The synthetic list is not empty, so this call cannot come back to the fallback branch that
    // uses it.
    return DaySlots::of(*Timegrid::synthetic(kDefaultPeriods).toUnits(Instant::epoch()));
}

// The conversions of the unit lists that are alive, keyed by the list object. An entry whose list
// has died is replaced on the next lookup of that address and swept away as the cache grows.
class DaySlotsCache
{
public:
    DaySlots get(const TimegridUnitList& units)
    {
        auto found = m_entries.find(units.get());
        // The address alone is not enough, since a new list may be allocated where a dead one was.
        if (found != m_entries.end() && sameOwner(found->second.list, units)) {
            return found->second.daySlots;
        }
        DaySlots daySlots = DaySlots::of(*units);
        m_entries.insert_or_assign(units.get(), Entry{units, daySlots});
        // The limit grows with what survived: the first sweep comes at 16 entries, and after one
        // that leaves 10 the next comes at 36. This keeps the sweeping cost low per insertion.
        if (m_entries.size() >= 2 * m_sizeAfterSweep + 16) {
            sweep();
        }
        return daySlots;
    }

private:
    struct Entry
    {
        // Held weakly so that the cache does not keep a list alive.
        std::weak_ptr<const std::vector<TimegridUnitEntity>> list;
        DaySlots daySlots;
    };

    static bool sameOwner(const std::weak_ptr<const std::vector<TimegridUnitEntity>>& held,
                          const TimegridUnitList& units)
    {
        // Two handles have the same owner when neither orders before the other, which works
        // without locking the weak pointer.
        return !held.expired() && !held.owner_before(units) && !units.owner_before(held);
    }

    void sweep()
    {
        std::erase_if(m_entries, [](const auto& entry) { return entry.second.list.expired(); });
        m_sizeAfterSweep = m_entries.size();
    }

    std::unordered_map<const std::vector<TimegridUnitEntity>*, Entry> m_entries;
    std::size_t m_sizeAfterSweep = 0;
};

}  // namespace

DaySlots DaySlots::of(const std::vector<TimegridUnitEntity>& units)
{
    if (units.empty()) {
        DaySlots fallback = buildDefault();
        for (LessonSlot& slot : fallback.m_lessons) {
            // The nested conversion marked these slots as stored grid, so the origin is set again
            // here.
            slot.origin = SlotOrigin::defaultGrid;
        }
        for (BreakSlot& slot : fallback.m_breaks) {
            slot.origin = SlotOrigin::defaultGrid;
        }
        return fallback;
    }
    QList<LessonSlot> lessons;
    QSet<int> seen;
    for (const TimegridUnitEntity& unit : units) {
        // A dropped unit is not entered in seen, so a later valid unit of the same period still
        // counts.
        if (unit.period < 1 || unit.start >= unit.end || seen.contains(unit.period)) {
            continue;
        }
        seen.insert(unit.period);
        lessons.append(LessonSlot{{unit.start, unit.end}, unit.period, SlotOrigin::grid});
    }
    std::stable_sort(lessons.begin(), lessons.end(),
                     [](const LessonSlot& a, const LessonSlot& b) { return a.period < b.period; });
    QList<BreakSlot> breaks;
    for (qsizetype i = 1; i < lessons.size(); ++i) {
        const LessonSlot& previous = lessons[i - 1];
        const LessonSlot& next = lessons[i];
        // Period 1 ending 08:15 and period 2 starting 08:25 give a break after 1. Touching or
        // overlapping slots give none, nor does a missing period in between.
        if (next.period == previous.period + 1 && previous.end < next.start) {
            breaks.append(BreakSlot{{previous.end, next.start}, previous.period, previous.origin});
        }
    }
    return DaySlots(lessons, breaks);
}

DaySlots DaySlots::cached(const TimegridUnitList& units)
{
    if (!units || units->empty()) {
        return of(std::vector<TimegridUnitEntity>());
    }
    static DaySlotsCache cache;
    return cache.get(units);
}

qsizetype DaySlots::indexOf(int period) const
{
    // Binary search, which needs the lessons sorted by period.
    const auto found = std::lower_bound(m_lessons.begin(), m_lessons.end(), period,
                                        [](const LessonSlot& slot, int wanted) { return slot.period < wanted; });
    return found != m_lessons.end() && found->period == period ? found - m_lessons.begin() : -1;
}

std::optional<LessonSlot> DaySlots::slotFor(int period) const
{
    const qsizetype index = indexOf(period);
    if (index < 0) {
        return std::nullopt;
    }
    return m_lessons[index];
}

std::optional<DaySlotRef> DaySlots::locate(ClockTime start, ClockTime end) const
{
    const auto first = std::find_if(m_lessons.begin(), m_lessons.end(),
                                    [start](const LessonSlot& slot) { return slot.start == start; });
    if (first != m_lessons.end()) {
        const int b = first->period;
        int c = b;
        // Sorted and one slot per period: from b on every slot is b or above.
        for (auto slot = first; slot != m_lessons.end(); ++slot) {
            // A missing period ends the run: with slots 1, 2 and 4 a span from 1 cannot reach 4.
            if (slot->period > c + 1) {
                break;
            }
            if (slot->end == end) {
                // In the default grid 07:30 to 09:10 starts with period 1 and ends with period 2,
                // giving first 1 and count 2.
                return LessonSpanRef{b, slot->period - b + 1};
            }
            c = slot->period;
        }
    }
    for (const BreakSlot& pause : m_breaks) {
        if (pause.start == start && pause.end == end) {
            return BreakAfterRef{pause.period};
        }
    }
    return std::nullopt;
}

std::optional<DaySlotRef> DaySlots::at(ClockTime time) const
{
    // Lessons are tried before breaks, and if slots overlap in time the lowest period wins. In the
    // default grid 08:15 is already in the break after 1, as a slot's end is exclusive.
    for (const LessonSlot& slot : m_lessons) {
        if (slot.contains(time)) {
            return LessonSpanRef{slot.period, 1};
        }
    }
    for (const BreakSlot& pause : m_breaks) {
        if (pause.contains(time)) {
            return BreakAfterRef{pause.period};
        }
    }
    return std::nullopt;
}

std::optional<BreakSlot> DaySlots::breakAfter(int period) const
{
    for (const BreakSlot& pause : m_breaks) {
        if (pause.period == period) {
            return pause;
        }
    }
    return std::nullopt;
}

std::optional<std::pair<int, int>> DaySlots::spanUpTo(int count) const
{
    std::optional<std::pair<int, int>> span;
    for (const LessonSlot& slot : m_lessons) {
        if (slot.period > count) {
            break;
        }
        if (!span) {
            span = std::pair{slot.start.minutes(), slot.end.minutes()};
        } else {
            // Periods are sorted by number, not by time, so a later period may start earlier or
            // end sooner; hence both bounds are compared.
            span->first = std::min(span->first, slot.start.minutes());
            span->second = std::max(span->second, slot.end.minutes());
        }
    }
    return span;
}

QString DaySlots::toString() const
{
    return QStringLiteral("DaySlots(") + QString::number(m_lessons.size()) + QStringLiteral(" Stunden, ")
           + QString::number(m_breaks.size()) + QStringLiteral(" Pausen)");
}

size_t qHash(const DaySlots& daySlots, size_t seed) noexcept
{
    // Breaks stay out of the hash just as they stay out of the comparison.
    return qHashRange(daySlots.lessons().begin(), daySlots.lessons().end(), seed);
}

}  // namespace sorvantik
