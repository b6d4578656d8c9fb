#include "packages/class_register/room_elements/room_element_commands.h"

namespace sorvantik {

QCoro::Task<WriteOutcome<>> RoomElementCommands::createElement(QString classId, QString type, double x, double y)
{
    auto service = m_service;
    return run([service, classId, type, x, y]() -> QCoro::Task<> {
        // The new element reaches the plan through the watched list; the id is not handed on.
        auto creating = service->createElement(classId, type, x, y);
        co_await creating;
    });
}

QCoro::Task<WriteOutcome<>> RoomElementCommands::deleteElement(QString id)
{
    auto service = m_service;
    return run([service, id] { return service->deleteElement(id); }, EntrancyKey(id));
}

QCoro::Task<WriteOutcome<>> RoomElementCommands::saveElementLayout(RoomElementLayoutMap layout)
{
    auto service = m_service;
    return run([service, layout] { return service->saveElementLayout(layout); });
}

}  // namespace sorvantik
