#pragma once

#include "app/core/presentation/keyboard/grid_geometry.h"

#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// A cell as the grid items see it: row and column keys of the user's choice (numbers, texts),
// compared by value.
using GridCellKey = GridCoordinate<QVariant, QVariant>;

size_t qHash(const GridCellKey& cell, size_t seed = 0);

// {row, col} for QML, or null for none; and back (a map or a JS object with row and col).
QVariant gridCellToVariant(const std::optional<GridCellKey>& cell);
std::optional<GridCellKey> gridCellFromVariant(const QVariant& value);

// The geometry a grid's user hands to its GridFocusScope. Users implement it in C++ (the grade
// matrix, the timetable) and signal `changed` when rows, columns or activating cells change.
class GridGeometryObject : public QObject, public GridGeometry<QVariant, QVariant>
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit GridGeometryObject(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

Q_SIGNALS:
    void changed();
};

}  // namespace sorvantik
