#pragma once

#include "app/core/presentation/keyboard/grid_geometry.h"
#include "app/features/timetable/presentation/week_grid/timetable_layout_helper.h"
#include "app/features/timetable/timetable_week.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <optional>

namespace sorvantik {

// A column of the week grid: a weekday (1 = Monday) and a lane of that day.
struct TimetableGridColumn
{
    int day = 1;
    int lane = 0;

    friend bool operator==(const TimetableGridColumn&, const TimetableGridColumn&) = default;
};

size_t qHash(const TimetableGridColumn& column, size_t seed = 0) noexcept;

// A cell: a column and a period.
using TimetableGridCell = GridCoordinate<int, TimetableGridColumn>;

size_t qHash(const TimetableGridCell& cell, size_t seed = 0) noexcept;

// The cells of a day or a week for the keyboard: rows are the periods with a slot, columns the
// lanes of each shown day. A lesson sits in the cell of its day, lane and first period; when two
// lessons share a cell (a supervision after period p and the lesson of p), the later one in layout
// order keeps it.
class TimetableGridGeometry final : public GridGeometry<int, TimetableGridColumn>
{
public:
    TimetableGridGeometry(QList<int> days, const QList<TimetableDayData>& weekDays, int visibleCount,
                          const TimegridUnitList& units);

    QList<int> rows() const override { return m_rows; }
    QList<TimetableGridColumn> cols() const override { return m_cols; }
    // A lesson's cell in a shown row, or a free slot.
    bool activates(const TimetableGridCell& cell) const override;

    const QList<int>& days() const { return m_days; }
    bool isBlocked(int day) const { return m_blocked.value(day, false); }
    // Lane 0 of a shown, unblocked day, in a shown row no lesson occupies.
    bool slotFree(const TimetableGridCell& cell) const;
    // Today's (or the shown day's) first lesson or free period when it is shown, else the first
    // of the view's days; none when no cell can take the focus.
    std::optional<TimetableGridCell> entryCell(std::optional<int> preferredDay) const;
    // The day's nodes in layout order; empty for a day the view does not show.
    QList<LessonLayoutNode> nodesFor(int day) const { return m_layouts.value(day); }
    // The cell of the day's node at that position in nodesFor.
    TimetableGridCell cellOf(int day, qsizetype index) const;
    // Whether that node is the one its cell keeps (the other shares the cell without focus).
    bool keepsCell(int day, qsizetype index) const;
    // The node a cell keeps, or null.
    const LessonLayoutNode* nodeAt(const TimetableGridCell& cell) const;

private:
    struct Kept
    {
        int day = 1;
        qsizetype index = 0;
    };

    QList<int> m_days;
    QList<int> m_rows;
    QSet<int> m_rowSet;
    QList<TimetableGridColumn> m_cols;
    QHash<int, QList<LessonLayoutNode>> m_layouts;
    QHash<int, bool> m_blocked;
    QHash<TimetableGridCell, Kept> m_cells;
    QSet<std::pair<int, int>> m_occupied;
};

}  // namespace sorvantik
