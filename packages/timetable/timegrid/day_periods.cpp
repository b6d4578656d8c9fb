/*
 * Derives the row counts of a timetable grid from a day's slots and the reach of its lessons, then
 * merges days into a week. Both factories leave the drawable limit equal to the highest selectable
 * period, and the row counts are clamped to it last, so occupied periods beyond the grid add no
 * rows.
 */
#include "packages/timetable/timegrid/day_periods.h"

#include <QHashFunctions>

#include <algorithm>

namespace sorvantik {

namespace {

constexpr int kCompactRows = 8;

}  // namespace

DayPeriods DayPeriods::of(const DaySlots& daySlots, int occupiedThrough)
{
    const int selectable = daySlots.maxSelectable();
    std::set<int> periods;
    for (const LessonSlot& slot : daySlots.lessons()) {
        periods.insert(slot.period);
    }
    // No slot lies above selectable, so periods that lessons occupy beyond the grid are never drawn.
    return DayPeriods(selectable, std::max(occupiedThrough, 0), selectable, std::move(periods));
}

DayPeriods DayPeriods::week(const QList<DayPeriods>& days)
{
    int selectable = 0;
    int occupiedThrough = 0;
    int drawableThrough = 0;
    std::set<int> periods;
    for (const DayPeriods& day : days) {
        selectable = std::max(selectable, day.m_selectable);
        occupiedThrough = std::max(occupiedThrough, day.m_occupiedThrough);
        drawableThrough = std::max(drawableThrough, day.m_drawableThrough);
        periods.insert(day.m_selectablePeriods.begin(), day.m_selectablePeriods.end());
    }
    // The maxima may come from different days, so the result need not match any single day.
    return DayPeriods(selectable, occupiedThrough, drawableThrough, std::move(periods));
}

int DayPeriods::compact() const
{
    // With 10 selectable periods, lessons through 6 give 8 rows, through 9 give 9, and through 12
    // give 10.
    return std::min(std::max(std::min(m_selectable, kCompactRows), m_occupiedThrough), m_drawableThrough);
}

int DayPeriods::full() const
{
    return std::min(std::max(m_selectable, m_occupiedThrough), m_drawableThrough);
}

QString DayPeriods::toString() const
{
    return QStringLiteral("DayPeriods(selectable: ") + QString::number(m_selectable)
           + QStringLiteral(", occupiedThrough: ") + QString::number(m_occupiedThrough)
           + QStringLiteral(", drawableThrough: ") + QString::number(m_drawableThrough) + u')';
}

size_t qHash(const DayPeriods& periods, size_t seed) noexcept
{
    seed = qHashMulti(seed, periods.selectable(), periods.occupiedThrough(), periods.drawableThrough());
    // The set iterates in ascending order, so equal sets feed the hash in the same sequence.
    return qHashRange(periods.selectablePeriods().begin(), periods.selectablePeriods().end(), seed);
}

}  // namespace sorvantik
