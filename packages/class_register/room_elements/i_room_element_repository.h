#pragma once

#include "packages/class_register/room_elements/i_room_element_queries.h"

namespace sorvantik {

// Storage of room elements. Reads fail as a whole on a row whose position cannot be read.
class IRoomElementRepository : public IRoomElementQueries
{
public:
    // A new element lying horizontal; yields its new id.
    virtual QCoro::Task<QString> createElement(QString classId, QString type, double x, double y) = 0;
    // An absent row is no error.
    virtual QCoro::Task<> deleteElement(QString id) = 0;
    // Rewrites kind, orientation and position of the listed existing elements that changed, in
    // one transaction; never inserts.
    virtual QCoro::Task<> saveElementLayout(RoomElementLayoutMap layout) = 0;
};

}  // namespace sorvantik
