#pragma once

#include "packages/class_register/checklists/i_checklist_queries.h"

#include <QCoroTask>

namespace sorvantik {

// Storage of checklists and their ticks.
class IChecklistRepository : public IChecklistQueries
{
public:
    virtual QCoro::Task<QList<ChecklistEntity>> getForClass(QString classId) = 0;
    virtual QCoro::Task<QList<ChecklistStateEntity>> getStatesForClass(QString classId) = 0;
    virtual QCoro::Task<> create(QString classId, QString name) = 0;
    // Writes nothing when the stored name is equal; an unreadable stored name is overwritten.
    virtual QCoro::Task<> rename(QString checklistId, QString name) = 0;
    virtual QCoro::Task<> remove(QString checklistId) = 0;
    virtual QCoro::Task<> setHidden(QString checklistId, bool hidden) = 0;
    // Stores the new state of the tick (not a flip).
    virtual QCoro::Task<> toggle(QString checklistId, QString studentId, bool checked) = 0;
};

}  // namespace sorvantik
