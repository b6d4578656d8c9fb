#pragma once

#include "packages/core/time/instant.h"
#include "packages/core/xy_pos.h"

#include <QHash>
#include <QString>

#include <optional>

namespace sorvantik {

// A piece of furniture on a class's seating plan. The class is a column of its row, not a field.
struct RoomElementEntity
{
    // A UUID v4, or for the seeded board and teacher's desk the class id with ":tafel" / ":pult".
    QString id;
    // "desk", "board", "door" or "window".
    QString type;
    // Turned by a quarter: width and height swapped.
    bool vertical = false;
    // None when the row holds no position.
    std::optional<XyPos> pos;
    Instant updatedAt;

    friend bool operator==(const RoomElementEntity&, const RoomElementEntity&) = default;
};

// Kind, orientation and position of one element, as the seating plan saves them.
struct RoomElementLayout
{
    QString type;
    bool vertical = false;
    double x = 0;
    double y = 0;

    friend bool operator==(const RoomElementLayout&, const RoomElementLayout&) = default;
};

// Layout entries by element id, in the order they are written.
using RoomElementLayoutMap = QList<std::pair<QString, RoomElementLayout>>;

}  // namespace sorvantik
