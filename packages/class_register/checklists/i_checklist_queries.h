#pragma once

#include "packages/class_register/checklists/checklist_entity.h"
#include "packages/core/async/stream.h"

#include <QList>
#include <QString>

namespace sorvantik {

class IChecklistQueries
{
public:
    virtual ~IChecklistQueries() = default;

    // Oldest write first; an unreadable name is an error event.
    virtual Stream<QList<ChecklistEntity>> watchForClass(QString classId) = 0;
    virtual Stream<QList<ChecklistStateEntity>> watchStatesForClass(QString classId) = 0;
};

}  // namespace sorvantik
