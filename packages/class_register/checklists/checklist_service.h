/*
 * Passes checklist reads and writes straight through to one shared repository, with no checks or
 * cached data of its own. Code that needs just the two streams can take it as IChecklistQueries;
 * the writes are not part of that interface. Arguments arrive by value and are moved on, and each
 * write returns the repository's own task, so completion and errors reach the caller as the
 * repository delivers them.
 */
#pragma once

#include "packages/class_register/checklists/i_checklist_repository.h"

#include <memory>

namespace sorvantik {

// The checklist reads, and the writes handed on unchanged to the repository.
class ChecklistService final : public IChecklistQueries
{
public:
    explicit ChecklistService(std::shared_ptr<IChecklistRepository> repository)
        : m_repository(std::move(repository))
    {
    }

    Stream<QList<ChecklistEntity>> watchForClass(QString classId) override
    {
        return m_repository->watchForClass(std::move(classId));
    }
    Stream<QList<ChecklistStateEntity>> watchStatesForClass(QString classId) override
    {
        return m_repository->watchStatesForClass(std::move(classId));
    }
    QCoro::Task<> create(QString classId, QString name)
    {
        return m_repository->create(std::move(classId), std::move(name));
    }
    QCoro::Task<> rename(QString checklistId, QString name)
    {
        return m_repository->rename(std::move(checklistId), std::move(name));
    }
    QCoro::Task<> remove(QString checklistId) { return m_repository->remove(std::move(checklistId)); }
    QCoro::Task<> setHidden(QString checklistId, bool hidden)
    {
        return m_repository->setHidden(std::move(checklistId), hidden);
    }
    QCoro::Task<> toggle(QString checklistId, QString studentId, bool checked)
    {
        return m_repository->toggle(std::move(checklistId), std::move(studentId), checked);
    }

private:
    // Set once at construction and dereferenced without a check, so it must not be null.
    std::shared_ptr<IChecklistRepository> m_repository;
};

}  // namespace sorvantik
