/*
 * Presents the columns and pupil ids as one grid with a header row on top and a name column on the
 * left, and picks the cell where the keyboard starts. Whether a data cell takes the focus is left
 * to its column, which answers separately for header and body.
 */
#include "app/features/grades/presentation/matrix/matrix_grid_geometry.h"

namespace sorvantik {

MatrixGridGeometry::MatrixGridGeometry(MatrixColumns columns, QStringList studentIds)
    : m_columns(std::move(columns))
    , m_studentIds(std::move(studentIds))
{
}

QList<MatrixRowRef> MatrixGridGeometry::rows() const
{
    QList<MatrixRowRef> rows;
    // One more than the pupils for the header row: 25 pupils make 26 rows.
    rows.reserve(m_studentIds.size() + 1);
    rows.append(MatrixRowRef::header());
    for (const QString& id : m_studentIds) {
        rows.append(MatrixRowRef::student(id));
    }
    return rows;
}

QList<MatrixColRef> MatrixGridGeometry::cols() const
{
    QList<MatrixColRef> cols;
    cols.reserve(m_columns.size() + 1);
    cols.append(MatrixColRef::name());
    for (const MatrixColumn& column : m_columns.columns()) {
        cols.append(MatrixColRef::data(column));
    }
    return cols;
}

bool MatrixGridGeometry::activates(const Cell& cell) const
{
    // The name column is settled first because it has no MatrixColumn to ask; its header corner
    // never takes the focus.
    if (cell.col.isName()) {
        return !cell.row.isHeader();
    }
    return cell.row.isHeader() ? cell.col.column().headerActivates() : cell.col.column().bodyActivates();
}

std::optional<MatrixGridGeometry::Cell> MatrixGridGeometry::entryCell(const MatrixColumns& columns,
                                                                      const QStringList& studentIds, CalendarDay today)
{
    if (studentIds.isEmpty()) {
        return std::nullopt;
    }
    const MatrixRowRef row = MatrixRowRef::student(studentIds.first());
    if (const std::optional<int> day = columns.entryDayIndex(today)) {
        return Cell{row, MatrixColRef::data(columns[*day])};
    }
    // Reached only without day columns. In a list from MatrixColumns::build this ends at the total
    // average, which comes first and takes the focus.
    for (const MatrixColumn& column : columns.columns()) {
        if (column.bodyActivates()) {
            return Cell{row, MatrixColRef::data(column)};
        }
    }
    return Cell{row, MatrixColRef::name()};
}

}  // namespace sorvantik
