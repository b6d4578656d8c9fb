/*
 * Forwards room-element calls to one repository and returns its streams and tasks as they are, so
 * results and errors reach the caller untouched.
 */
#pragma once

#include "packages/class_register/room_elements/i_room_element_repository.h"

#include <memory>

namespace sorvantik {

// The room-element reads, and the writes handed on unchanged to the repository.
class RoomElementService final : public IRoomElementQueries
{
public:
    explicit RoomElementService(std::shared_ptr<IRoomElementRepository> repository)
        : m_repository(std::move(repository))
    {
    }

    Stream<QList<RoomElementEntity>> watchElementsForClass(QString classId) override
    {
        // An unreadable position therefore arrives as the error event of the repository's stream.
        return m_repository->watchElementsForClass(std::move(classId));
    }
    QCoro::Task<QList<RoomElementEntity>> getElementsForClass(QString classId) override
    {
        return m_repository->getElementsForClass(std::move(classId));
    }
    QCoro::Task<QString> createElement(QString classId, QString type, double x, double y)
    {
        // This is no coroutine: the strings move into the repository's by-value parameters, and
        // the returned task needs nothing from this frame.
        return m_repository->createElement(std::move(classId), std::move(type), x, y);
    }
    QCoro::Task<> deleteElement(QString id) { return m_repository->deleteElement(std::move(id)); }
    QCoro::Task<> saveElementLayout(RoomElementLayoutMap layout)
    {
        // The repository never inserts here, so saving a layout that still lists a deleted element
        // does not bring it back.
        return m_repository->saveElementLayout(std::move(layout));
    }

private:
    std::shared_ptr<IRoomElementRepository> m_repository;
};

}  // namespace sorvantik
