#pragma once

#include "packages/class_register/room_elements/room_element_entity.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace sorvantik {

// The room elements of a class as the seating plan reads them.
class IRoomElementQueries
{
public:
    virtual ~IRoomElementQueries() = default;

    // A new list after every change of the elements; an unreadable position is an error event.
    virtual Stream<QList<RoomElementEntity>> watchElementsForClass(QString classId) = 0;
    virtual QCoro::Task<QList<RoomElementEntity>> getElementsForClass(QString classId) = 0;
};

}  // namespace sorvantik
