#pragma once

#include "packages/class_register/checklists/i_checklist_repository.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/schema/checklist_states_table.h"
#include "packages/schema/checklists_table.h"

#include <memory>

namespace sorvantik {

class AppDatabase;

// Checklists (name a field cipher text bound to the checklist id) and their ticks. Reads are
// strict: one unreadable name fails the class's list until the name is written again.
class ChecklistRepositoryImpl final : public IChecklistRepository
{
public:
    ChecklistRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<DataEncryptionService> encryption);

    Stream<QList<ChecklistEntity>> watchForClass(QString classId) override;
    Stream<QList<ChecklistStateEntity>> watchStatesForClass(QString classId) override;
    QCoro::Task<QList<ChecklistEntity>> getForClass(QString classId) override;
    QCoro::Task<QList<ChecklistStateEntity>> getStatesForClass(QString classId) override;
    QCoro::Task<> create(QString classId, QString name) override;
    QCoro::Task<> rename(QString checklistId, QString name) override;
    QCoro::Task<> remove(QString checklistId) override;
    QCoro::Task<> setHidden(QString checklistId, bool hidden) override;
    QCoro::Task<> toggle(QString checklistId, QString studentId, bool checked) override;

    // A stored row as the reads give it; the name throws when it does not open.
    static ChecklistEntity checklistOf(const DataEncryptionService& encryption, const db::Checklist& row);
    static ChecklistStateEntity stateOf(const db::ChecklistState& row);

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<DataEncryptionService> m_encryption;
};

}  // namespace sorvantik
