#pragma once

#include "app/features/classes/data/room_element_mapper.h"
#include "packages/class_register/room_elements/i_room_element_repository.h"

#include <memory>

namespace sorvantik {

class AppDatabase;

// The synchronised rows of `room_elements`; each position a field cipher text bound to its
// element id. Reads are strict: one unreadable position fails the whole read.
class RoomElementRepositoryImpl final : public IRoomElementRepository
{
public:
    RoomElementRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<DataEncryptionService> encryption);

    Stream<QList<RoomElementEntity>> watchElementsForClass(QString classId) override;
    QCoro::Task<QList<RoomElementEntity>> getElementsForClass(QString classId) override;
    QCoro::Task<QString> createElement(QString classId, QString type, double x, double y) override;
    QCoro::Task<> deleteElement(QString id) override;
    QCoro::Task<> saveElementLayout(RoomElementLayoutMap layout) override;

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<DataEncryptionService> m_encryption;
    std::shared_ptr<RoomElementMapper> m_mapper;
};

}  // namespace sorvantik
