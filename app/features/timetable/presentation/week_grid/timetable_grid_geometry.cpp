/*
 * Lays the lessons of the shown days out as cells that the keyboard can walk. The constructor does
 * the whole work: it fixes the rows, runs the layout for each day and fills the lookup tables,
 * which the const queries then just read. A cell is stored as a day and a position in that day's
 * node list, so the stored lists must keep the order in which the cells were entered.
 */
#include "app/features/timetable/presentation/week_grid/timetable_grid_geometry.h"

#include "app/features/timetable/presentation/week_grid/timetable_grid_rows.h"
#include "packages/timetable/timegrid/day_slots.h"

#include <QHashFunctions>

#include <algorithm>

namespace sorvantik {

size_t qHash(const TimetableGridColumn& column, size_t seed) noexcept
{
    return qHashMulti(seed, column.day, column.lane);
}

size_t qHash(const TimetableGridCell& cell, size_t seed) noexcept
{
    return qHashMulti(seed, cell.row, cell.col.day, cell.col.lane);
}

TimetableGridGeometry::TimetableGridGeometry(QList<int> days, const QList<TimetableDayData>& weekDays, int visibleCount,
                                             const TimegridUnitList& units)
    : m_days(std::move(days))
{
    const DaySlots slots = DaySlots::cached(units);
    // A period without a selectable slot gets no row, so the row numbers can have gaps.
    for (int period = 1; period <= visibleCount; ++period) {
        if (slots.isSelectable(period)) {
            m_rows.append(period);
            m_rowSet.insert(period);
        }
    }
    for (const int day : std::as_const(m_days)) {
        const auto found = std::find_if(weekDays.begin(), weekDays.end(),
                                        [day](const TimetableDayData& data) { return data.weekday == day; });
        // A named local, because the reference below binds to it when the week has no entry for
        // the day; such a day counts as unblocked and without lessons.
        const TimetableDayData empty = emptyDay(day);
        const TimetableDayData& data = found != weekDays.end() ? *found : empty;
        QList<LessonLayoutNode> nodes = TimetableLayoutHelper::calculateLayout(data.lessons, slots);
        m_blocked.insert(day, data.block != DayBlock::none);
        int lanes = 1;
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            const LessonLayoutNode& node = nodes[i];
            // Inserting under a key already present replaces its value, so the later node wins. A
            // single lesson of period 2 and a supervision after it can both sit in lane 0 at row
            // 2; the break starts later, so the supervision keeps the cell.
            m_cells.insert(TimetableGridCell{node.lesson.period, {day, node.column}}, Kept{day, i});
            // Marks the whole span whatever the lane: a lesson from period 3 to 4 blocks both as
            // free slots, though its cell is at 3 alone.
            for (int q = node.lesson.period; q <= node.lesson.lastPeriod(); ++q) {
                m_occupied.insert({q, day});
            }
            // Groups of overlapping lessons have their own lane counts; the day gets as many
            // columns as its widest group, and one when it has no lessons.
            lanes = std::max(lanes, node.columnCount);
        }
        m_layouts.insert(day, std::move(nodes));
        for (int lane = 0; lane < lanes; ++lane) {
            m_cols.append(TimetableGridColumn{day, lane});
        }
    }
}

bool TimetableGridGeometry::slotFree(const TimetableGridCell& cell) const
{
    return m_rowSet.contains(cell.row) && cell.col.lane == 0 && m_days.contains(cell.col.day)
           && !isBlocked(cell.col.day) && !m_occupied.contains({cell.row, cell.col.day});
}

bool TimetableGridGeometry::activates(const TimetableGridCell& cell) const
{
    // m_cells also holds lessons that start in a period without a row, so the row is tested
    // separately.
    return (m_rowSet.contains(cell.row) && m_cells.contains(cell)) || slotFree(cell);
}

std::optional<TimetableGridCell> TimetableGridGeometry::entryCell(std::optional<int> preferredDay) const
{
    QList<int> order;
    if (preferredDay && m_days.contains(*preferredDay)) {
        order.append(*preferredDay);
    }
    // A preferred day now stands in the list twice; its second turn finds nothing, since a hit in
    // the first would have returned.
    order.append(m_days);
    for (const int day : std::as_const(order)) {
        // Periods go before lanes: a lesson in lane 1 of period 1 is entered before one in lane 0
        // of period 2.
        for (const int row : m_rows) {
            for (const TimetableGridColumn& col : m_cols) {
                if (col.day != day) {
                    continue;
                }
                const TimetableGridCell cell{row, col};
                if (activates(cell)) {
                    return cell;
                }
            }
        }
    }
    return std::nullopt;
}

TimetableGridCell TimetableGridGeometry::cellOf(int day, qsizetype index) const
{
    // The day must be a shown one and the index a position in its nodesFor list; neither is
    // checked here.
    const LessonLayoutNode& node = m_layouts.constFind(day)->at(index);
    return TimetableGridCell{node.lesson.period, {day, node.column}};
}

bool TimetableGridGeometry::keepsCell(int day, qsizetype index) const
{
    const auto kept = m_cells.constFind(cellOf(day, index));
    return kept != m_cells.constEnd() && kept->day == day && kept->index == index;
}

const LessonLayoutNode* TimetableGridGeometry::nodeAt(const TimetableGridCell& cell) const
{
    const auto kept = m_cells.constFind(cell);
    if (kept == m_cells.constEnd()) {
        return nullptr;
    }
    // Points into m_layouts, so the pointer must not outlive this geometry or an assignment to it.
    return &m_layouts.constFind(kept->day)->at(kept->index);
}

}  // namespace sorvantik
