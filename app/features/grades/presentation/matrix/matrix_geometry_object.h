#pragma once

#include "app/core/presentation/keyboard/grid_geometry_object.h"
#include "app/features/grades/presentation/matrix/matrix_grid_geometry.h"

#include <QHash>

#include <optional>

namespace sorvantik {

// The grade matrix's geometry as its GridFocusScope sees it: rows and columns keyed by the text
// of their references, so a cell keeps its key across rebuilds.
class MatrixGeometryObject final : public GridGeometryObject
{
    Q_OBJECT

public:
    explicit MatrixGeometryObject(QObject* parent = nullptr);

    void setGeometry(MatrixGridGeometry geometry);
    const MatrixGridGeometry& geometry() const { return m_geometry; }

    QList<QVariant> rows() const override { return m_rowKeys; }
    QList<QVariant> cols() const override { return m_colKeys; }
    bool activates(const GridCellKey& cell) const override;

    // The cell a key names, none when the grid has no such cell.
    std::optional<MatrixGridGeometry::Cell> cellOf(const GridCellKey& key) const;
    static GridCellKey keyOf(const MatrixGridGeometry::Cell& cell);

private:
    MatrixGridGeometry m_geometry;
    QList<QVariant> m_rowKeys;
    QList<QVariant> m_colKeys;
    // Column key → data column position; the name column is −1.
    QHash<QString, int> m_colIndex;
    QHash<QString, int> m_rowIndex;
};

}  // namespace sorvantik
