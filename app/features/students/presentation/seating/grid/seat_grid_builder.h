#pragma once

#include "app/features/students/seating_plan/seating_plan_state.h"

#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

// The placed desks of a plan snapped into rows and columns. Every row has `columnCount` slots;
// a slot holds a pupil id or nothing.
struct SeatGrid
{
    QList<QList<std::optional<QString>>> rows;
    int columnCount = 0;
    std::optional<WallSide> boardSide;

    bool isEmpty() const { return rows.isEmpty(); }

    friend bool operator==(const SeatGrid&, const SeatGrid&) = default;
};

// Rows cluster desks whose y lies within 60 of a row's mean, columns within 72 of a column's
// mean; two desks that land in one slot push the later one right, growing every row when needed.
SeatGrid buildSeatGrid(const ElementPositionMap& elementPositions, const ElementShapeMap& elementShapes,
                       const SeatPositionMap& seatPositions, const SeatingRoom& room);

}  // namespace sorvantik
