#pragma once

#include "app/core/presentation/keyboard/grid_geometry.h"
#include "app/features/grades/presentation/matrix/matrix_cell_ref.h"
#include "app/features/grades/presentation/matrix/matrix_columns.h"

#include <QStringList>

#include <optional>

namespace sorvantik {

// The grade matrix as the keyboard grid sees it: the header row over one row per pupil, the
// name column before the data columns, and which cells take the focus.
class MatrixGridGeometry final : public GridGeometry<MatrixRowRef, MatrixColRef>
{
public:
    MatrixGridGeometry() = default;
    MatrixGridGeometry(MatrixColumns columns, QStringList studentIds);

    QList<MatrixRowRef> rows() const override;
    QList<MatrixColRef> cols() const override;
    bool activates(const Cell& cell) const override;

    // The first pupil in the entry day's column, else in the first column whose body takes the
    // focus; none without pupils.
    static std::optional<Cell> entryCell(const MatrixColumns& columns, const QStringList& studentIds,
                                         CalendarDay today);

    const MatrixColumns& columns() const { return m_columns; }
    const QStringList& studentIds() const { return m_studentIds; }

private:
    MatrixColumns m_columns;
    QStringList m_studentIds;
};

}  // namespace sorvantik
