/*
 * Turns checklist writes into actions for the inherited run() and returns its outcome. Four of
 * them pass no key; toggle() passes its own.
 */
#include "packages/class_register/checklists/checklist_commands.h"

#include "packages/core/checklist_state_id.h"

namespace sorvantik {

// Each action holds the service and its arguments itself: a run may outlive this object.

QCoro::Task<WriteOutcome<>> ChecklistCommands::create(QString classId, QString name)
{
    // This is a plain function, not a coroutine: its parameters end with the call, so captures by
    // reference would dangle in a write still running.
    return run([service = m_service, classId, name] { return service->create(classId, name); });
}

QCoro::Task<WriteOutcome<>> ChecklistCommands::rename(QString checklistId, QString name)
{
    return run([service = m_service, checklistId, name] { return service->rename(checklistId, name); });
}

QCoro::Task<WriteOutcome<>> ChecklistCommands::remove(QString checklistId)
{
    return run([service = m_service, checklistId] { return service->remove(checklistId); });
}

QCoro::Task<WriteOutcome<>> ChecklistCommands::setHidden(QString checklistId, bool hidden)
{
    return run([service = m_service, checklistId, hidden] { return service->setHidden(checklistId, hidden); });
}

QCoro::Task<WriteOutcome<>> ChecklistCommands::toggle(QString checklistId, QString studentId, bool checked)
{
    // Both ids enter the key, so ticks for two students in one checklist do not share it, while a
    // repeated tick on one cell does.
    const QString key = checklistStateId(checklistId, studentId);
    return run([service = m_service, checklistId, studentId,
                checked] { return service->toggle(checklistId, studentId, checked); },
               EntrancyKey(key));
}

}  // namespace sorvantik
