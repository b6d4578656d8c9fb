#pragma once

#include "app/core/presentation/keyboard/grid_geometry_object.h"
#include "app/features/timetable/presentation/week_grid/timetable_grid_geometry.h"

#include <QHash>
#include <QString>

#include <optional>

namespace sorvantik {

// The timetable's geometry as its GridFocusScope sees it: rows keyed by the period, columns by
// the text "day:lane", so a cell keeps its key across rebuilds.
class TimetableGeometryObject final : public GridGeometryObject
{
    Q_OBJECT

public:
    explicit TimetableGeometryObject(TimetableGridGeometry geometry, QObject* parent = nullptr);

    void setGeometry(TimetableGridGeometry geometry);
    const TimetableGridGeometry& geometry() const { return m_geometry; }

    QList<QVariant> rows() const override { return m_rowKeys; }
    QList<QVariant> cols() const override { return m_colKeys; }
    bool activates(const GridCellKey& cell) const override;

    // "2:0" for Tuesday's first lane.
    static QString colKey(int day, int lane);
    static GridCellKey keyOf(const TimetableGridCell& cell);
    // The cell a key names, none when the grid has no such column.
    std::optional<TimetableGridCell> cellOf(const GridCellKey& key) const;
    // For the scope: {row, col} of the entry cell, or null.
    QVariant entryCellFor(std::optional<int> preferredDay) const;

private:
    TimetableGridGeometry m_geometry;
    QList<QVariant> m_rowKeys;
    QList<QVariant> m_colKeys;
    QHash<QString, TimetableGridColumn> m_colIndex;
};

}  // namespace sorvantik
