#pragma once

#include "packages/class_register/checklists/checklist_service.h"
#include "packages/core/async/commands.h"

#include <memory>

namespace sorvantik {

// Checklist writes. A tick runs under its checklist state id, so ticks of different cells may be
// in flight together; every other write runs under the object's one key.
class ChecklistCommands final : public Commands
{
public:
    explicit ChecklistCommands(std::shared_ptr<ChecklistService> service)
        : m_service(std::move(service))
    {
    }

    QCoro::Task<WriteOutcome<>> create(QString classId, QString name);
    QCoro::Task<WriteOutcome<>> rename(QString checklistId, QString name);
    QCoro::Task<WriteOutcome<>> remove(QString checklistId);
    QCoro::Task<WriteOutcome<>> setHidden(QString checklistId, bool hidden);
    QCoro::Task<WriteOutcome<>> toggle(QString checklistId, QString studentId, bool checked);

private:
    std::shared_ptr<ChecklistService> m_service;
};

}  // namespace sorvantik
