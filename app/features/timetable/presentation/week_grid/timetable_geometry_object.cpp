/*
 * Translates between the timetable's typed cells and the generic row and column keys of keyboard
 * focus. setGeometry derives the key lists and the column index from one geometry, and cellOf and
 * keyOf convert in either direction.
 */
#include "app/features/timetable/presentation/week_grid/timetable_geometry_object.h"

namespace sorvantik {

TimetableGeometryObject::TimetableGeometryObject(TimetableGridGeometry geometry, QObject* parent)
    : GridGeometryObject(parent)
    , m_geometry(std::move(geometry))
{
    // The setter gets a copy of the member and fills the keys and the index from it.
    setGeometry(m_geometry);
}

void TimetableGeometryObject::setGeometry(TimetableGridGeometry geometry)
{
    m_geometry = std::move(geometry);
    m_rowKeys.clear();
    m_colKeys.clear();
    m_colIndex.clear();
    for (const int row : m_geometry.rows()) {
        m_rowKeys.append(row);
    }
    for (const TimetableGridColumn& col : m_geometry.cols()) {
        const QString key = colKey(col.day, col.lane);
        m_colKeys.append(key);
        m_colIndex.insert(key, col);
    }
    // Emitted last, so that listeners find the geometry, keys and index in step.
    Q_EMIT changed();
}

QString TimetableGeometryObject::colKey(int day, int lane)
{
    return QString::number(day) + QLatin1Char(':') + QString::number(lane);
}

GridCellKey TimetableGeometryObject::keyOf(const TimetableGridCell& cell)
{
    return GridCellKey{cell.row, colKey(cell.col.day, cell.col.lane)};
}

std::optional<TimetableGridCell> TimetableGeometryObject::cellOf(const GridCellKey& key) const
{
    const auto col = m_colIndex.constFind(key.col.toString());
    if (col == m_colIndex.constEnd()) {
        return std::nullopt;
    }
    // A row key that is no number names no cell. A number is taken as it is, without checking it
    // against the rows.
    bool isNumber = false;
    const int row = key.row.toInt(&isNumber);
    if (!isNumber) {
        return std::nullopt;
    }
    return TimetableGridCell{row, *col};
}

bool TimetableGeometryObject::activates(const GridCellKey& cell) const
{
    const std::optional<TimetableGridCell> found = cellOf(cell);
    return found && m_geometry.activates(*found);
}

QVariant TimetableGeometryObject::entryCellFor(std::optional<int> preferredDay) const
{
    const std::optional<TimetableGridCell> entry = m_geometry.entryCell(preferredDay);
    // Without an entry cell the empty optional is passed on, so the scope gets null rather than a
    // made-up key.
    return gridCellToVariant(entry ? std::optional<GridCellKey>(keyOf(*entry)) : std::nullopt);
}

}  // namespace sorvantik
