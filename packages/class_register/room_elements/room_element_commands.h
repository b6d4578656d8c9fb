#pragma once

#include "packages/class_register/room_elements/room_element_service.h"
#include "packages/core/async/commands.h"

#include <memory>

namespace sorvantik {

// The seating plan's room-element writes. Create and save share the object's key; a delete is
// keyed by its element id, so deletes of different elements and a delete beside a save run
// side by side.
class RoomElementCommands final : public Commands
{
public:
    explicit RoomElementCommands(std::shared_ptr<RoomElementService> service)
        : m_service(std::move(service))
    {
    }

    QCoro::Task<WriteOutcome<>> createElement(QString classId, QString type, double x, double y);
    QCoro::Task<WriteOutcome<>> deleteElement(QString id);
    QCoro::Task<WriteOutcome<>> saveElementLayout(RoomElementLayoutMap layout);

private:
    std::shared_ptr<RoomElementService> m_service;
};

}  // namespace sorvantik
