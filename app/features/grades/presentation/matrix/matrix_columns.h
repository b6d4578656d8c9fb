#pragma once

#include "app/features/grades/presentation/matrix/matrix_column.h"
#include "app/features/grades/presentation/matrix/matrix_column_widths.h"

#include <QList>

#include <optional>

namespace sorvantik {

// A range of column positions, first to last inclusive; (0, −1) holds none.
struct ColumnRange
{
    int first = 0;
    int last = -1;

    bool isEmpty() const { return last < first; }

    friend bool operator==(const ColumnRange&, const ColumnRange&) = default;
};

// The grade matrix's columns in their fixed order with the width and left offset of each.
class MatrixColumns
{
public:
    // Averages (total, oral, written), the assessments in list order, the add column, the
    // participation average, the checklists, the days.
    static MatrixColumns build(const QList<ChecklistEntity>& checklists, const QList<CalendarDay>& dates,
                               const QList<AssessmentUIModel>& assessments, const MatrixColumnWidths& widths);

    int size() const { return int(m_columns.size()); }
    bool isEmpty() const { return m_columns.isEmpty(); }
    const MatrixColumn& operator[](int index) const { return m_columns[index]; }
    const QList<MatrixColumn>& columns() const { return m_columns; }
    double widthAt(int index) const { return m_widths[index]; }
    double offsetAt(int index) const { return m_offsets[index]; }
    double totalWidth() const;
    // −1 when no column is equal.
    int indexOf(const MatrixColumn& column) const;
    // The last column whose offset is at most x (0 before every offset); −1 without columns.
    int columnAt(double x) const;

    // Today's day column, else the next lesson day's, else the last day column; none without days.
    std::optional<int> entryDayIndex(CalendarDay today) const;
    // The columns in the viewport [x, x + w], widened by the overscan on each side.
    ColumnRange visibleRange(int overscan, double x, double viewportWidth) const;
    // The offset that puts the entry day at the right edge of the viewport; 0 when it fits.
    double initialScrollOffset(CalendarDay today, double viewportWidth) const;

    // Where the view scrolled to x over `before` goes so that the column at its left edge stays
    // there; none when that column is gone or nothing moves by half a pixel or more. Not limited
    // to the scroll extent.
    std::optional<double> anchoredOffset(const MatrixColumns& before, double x) const;
    // The offset that shows the whole column in the viewport [p, p + v]; none when it shows.
    std::optional<double> revealColumn(int index, double p, double viewportWidth) const;

    // Same columns in the same order (widths aside).
    bool sameColumns(const MatrixColumns& other) const { return m_columns == other.m_columns; }
    friend bool operator==(const MatrixColumns&, const MatrixColumns&) = default;

private:
    void append(MatrixColumn column, double width);

    QList<MatrixColumn> m_columns;
    QList<double> m_widths;
    QList<double> m_offsets;
};

}  // namespace sorvantik
