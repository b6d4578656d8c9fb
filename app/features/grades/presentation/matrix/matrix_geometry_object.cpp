/*
 * Translates between the typed cells of MatrixGridGeometry and the text keys that the grid focus
 * works with. setGeometry derives the key lists and the lookup tables from the new geometry, and
 * cellOf uses those tables to turn a key back into a cell. keyOf is the opposite direction and
 * needs no geometry.
 */
#include "app/features/grades/presentation/matrix/matrix_geometry_object.h"

namespace sorvantik {

MatrixGeometryObject::MatrixGeometryObject(QObject* parent)
    : GridGeometryObject(parent)
{
}

void MatrixGeometryObject::setGeometry(MatrixGridGeometry geometry)
{
    m_geometry = std::move(geometry);
    m_rowKeys.clear();
    m_colKeys.clear();
    m_colIndex.clear();
    m_rowIndex.clear();
    for (const MatrixRowRef& row : m_geometry.rows()) {
        m_rowIndex.insert(row.toString(), int(m_rowKeys.size()));
        m_rowKeys.append(row.toString());
    }
    // The name column goes first, as in MatrixGridGeometry::cols, so a data column's place in
    // m_colKeys is one more than its index in m_colIndex.
    m_colIndex.insert(MatrixColRef::name().toString(), -1);
    m_colKeys.append(MatrixColRef::name().toString());
    for (int i = 0; i < m_geometry.columns().size(); ++i) {
        const QString key = MatrixColRef::data(m_geometry.columns()[i]).toString();
        m_colIndex.insert(key, i);
        m_colKeys.append(key);
    }
    // Emitted only once the geometry, the keys and the tables agree, because a listener may read
    // them at once.
    Q_EMIT changed();
}

std::optional<MatrixGridGeometry::Cell> MatrixGeometryObject::cellOf(const GridCellKey& key) const
{
    const QString rowKey = key.row.toString();
    const QString colKey = key.col.toString();
    const auto row = m_rowIndex.constFind(rowKey);
    const auto col = m_colIndex.constFind(colKey);
    // A key can outlive its row or column, for example after a pupil or an assessment has gone; it
    // then names no cell and activates answers false.
    if (row == m_rowIndex.cend() || col == m_colIndex.cend()) {
        return std::nullopt;
    }
    const std::optional<MatrixRowRef> rowRef = MatrixRowRef::fromString(rowKey);
    if (!rowRef) {
        return std::nullopt;
    }
    // The column comes from the current geometry, so the cell carries the present assessment data
    // and not that of the time the key was made.
    return MatrixGridGeometry::Cell{*rowRef,
                                    *col < 0 ? MatrixColRef::name() : MatrixColRef::data(m_geometry.columns()[*col])};
}

bool MatrixGeometryObject::activates(const GridCellKey& key) const
{
    const std::optional<MatrixGridGeometry::Cell> cell = cellOf(key);
    return cell && m_geometry.activates(*cell);
}

GridCellKey MatrixGeometryObject::keyOf(const MatrixGridGeometry::Cell& cell)
{
    return GridCellKey{cell.row.toString(), cell.col.toString()};
}

}  // namespace sorvantik
