/*
 * Keeps checklists and their ticks in the database and hands them out as entities. Names are
 * encrypted before they are written and decrypted when read, under a context made of the checklist
 * id and the name column, so both directions have to go through the same helper. The watched and
 * the one-time reads share their SQL texts and row conversions, which keeps the two views of a
 * class alike. The coroutines copy the shared pointers they need after a suspension into their own
 * frame. Among the writes only rename reads first, and it does so inside a transaction.
 */
#include "app/features/classes/data/checklist_repository_impl.h"

#include "app/core/database/app_database.h"
#include "packages/schema/checklist_states_table.h"
#include "packages/schema/checklists_table.h"
#include "app/core/database/tables/field_id_of.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/upsert.h"
#include "app/core/database/watch/watch_guard.h"
#include "packages/core/checklist_state_id.h"
#include "packages/observability/app_logger.h"

#include <QUuid>

namespace sorvantik {

namespace {

// updated_at has one-second steps: the id keeps the order of rows written in the same second fixed.
const QString checklistsOfClass =
    QStringLiteral("SELECT * FROM checklists WHERE class_id = ? ORDER BY updated_at ASC, id ASC");
// The join reaches the class through the checklist. Only the columns of checklist_states are
// selected, so those of checklists cannot mix into the row mapping. There is no ORDER BY: the
// order of the ticks is up to the database.
const QString statesOfClass =
    QStringLiteral("SELECT checklist_states.* FROM checklist_states INNER JOIN checklists ON checklists.id = "
                   "checklist_states.checklist_id WHERE checklists.class_id = ?");

// Encrypting and decrypting a name must use exactly this pair. A cipher text moved to a row with
// another id no longer matches its context.
FieldCryptoContext nameContext(const QString& checklistId)
{
    return FieldCryptoContext{checklistId, fieldIdOf<db::ChecklistsTable, &db::Checklist::encryptedName>()};
}

}  // namespace

// Gets the service as an argument, so a stream's callback can use it without holding the
// repository.
ChecklistEntity ChecklistRepositoryImpl::checklistOf(const DataEncryptionService& encryption, const db::Checklist& row)
{
    return ChecklistEntity{row.id, encryption.decryptField(row.encryptedName, nameContext(row.id)), row.hidden,
                           row.updatedAt};
}

ChecklistStateEntity ChecklistRepositoryImpl::stateOf(const db::ChecklistState& row)
{
    return ChecklistStateEntity{row.checklistId, row.studentId, row.checked};
}

ChecklistRepositoryImpl::ChecklistRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                 std::shared_ptr<DataEncryptionService> encryption)
    : m_database(std::move(database))
    , m_encryption(std::move(encryption))
{
}

Stream<QList<ChecklistEntity>> ChecklistRepositoryImpl::watchForClass(QString classId)
{
    // The callback runs after this method has returned and may outlive the repository. It
    // therefore captures its own shared pointer and not this.
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    return watchGuarded<ChecklistEntity>(*m_database, checklistsOfClass, {classId}, [encryption](const SqlRow& row) {
        return checklistOf(*encryption, db::ChecklistsTable::map(row));
    });
}

Stream<QList<ChecklistStateEntity>> ChecklistRepositoryImpl::watchStatesForClass(QString classId)
{
    // The table's rows are built on the worker; only the plain copy into entities runs here.
    return watchTableGuarded<db::ChecklistStatesTable>(*m_database, statesOfClass, {classId})
        .map([](const QList<db::ChecklistState>& rows) {
            QList<ChecklistStateEntity> states;
            states.reserve(rows.size());
            for (const db::ChecklistState& row : rows) {
                states.append(stateOf(row));
            }
            return states;
        });
}

QCoro::Task<QList<ChecklistEntity>> ChecklistRepositoryImpl::getForClass(QString classId)
{
    // The call holds what it needs: the repository may go away while the database answers.
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    auto query = database->select(checklistsOfClass, {classId});
    const SqlRows rows = co_await query;
    QList<ChecklistEntity> checklists;
    // An exception from checklistOf leaves the loop and the coroutine, so the entries gathered up
    // to then are discarded with it.
    for (const db::Checklist& row : db::ChecklistsTable::mapAll(rows)) {
        checklists.append(checklistOf(*encryption, row));
    }
    co_return checklists;
}

// Ticks hold no cipher text, so this read needs no encryption service and cannot fail on a value
// that does not open.
QCoro::Task<QList<ChecklistStateEntity>> ChecklistRepositoryImpl::getStatesForClass(QString classId)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto query = database->select(statesOfClass, {classId});
    const SqlRows rows = co_await query;
    QList<ChecklistStateEntity> states;
    for (const db::ChecklistState& row : db::ChecklistStatesTable::mapAll(rows)) {
        states.append(stateOf(row));
    }
    co_return states;
}

QCoro::Task<> ChecklistRepositoryImpl::create(QString classId, QString name)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    // The id is made here because the cipher text of the name is bound to it: it has to be known
    // before encryptField runs.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // m_encryption is used before the first suspension, so only the database needs a local copy.
    // The new checklist starts visible.
    const db::Checklist row{id, classId, m_encryption->encryptField(name, nameContext(id)), false, Instant::now()};
    auto inserting = insertRow<db::ChecklistsTable>(*database, row);
    co_await inserting;
}

// Writes only when the name really differs. Renaming "Trip" to "Trip" leaves updated_at as it was,
// which matters because the list is sorted by it: a needless write would move the checklist to the
// end.
QCoro::Task<> ChecklistRepositoryImpl::rename(QString checklistId, QString name)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    // The lambda refers to the parameters and locals of this coroutine, so the frame must outlive
    // the transaction. Awaiting the transaction below keeps it alive.
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        auto reading = selectRows<db::ChecklistsTable>(scope, QStringLiteral("id = ?"), {checklistId});
        const QList<db::Checklist> rows = co_await reading;
        // With no row of this id there is nothing to compare, and the WHERE of the update below
        // matches nothing either.
        if (!rows.isEmpty()) {
            // A stored name that does not open must not block the rename. The exception is logged
            // and control falls through to the write, which replaces the unreadable text.
            try {
                if (encryption->decryptField(rows.first().encryptedName, nameContext(checklistId)) == name) {
                    // Ends only the lambda: the transaction then finishes with nothing written.
                    co_return;
                }
            } catch (...) {
                AppLogger::warn(QStringLiteral("checklists[\"") + checklistId
                                    + QStringLiteral("\"] Name unlesbar – wird überschrieben (Heilung)"),
                                LogArea::crypto, std::current_exception());
            }
        }
        db::ChecklistsCompanion changes;
        changes.set<&db::Checklist::encryptedName>(encryption->encryptField(name, nameContext(checklistId)));
        changes.set<&db::Checklist::updatedAt>(Instant::now());
        auto updating = updateCompanion<db::ChecklistsTable>(scope, changes, QStringLiteral("id = ?"), {checklistId});
        co_await updating;
    };
    auto transaction = database->transaction(write);
    co_await transaction;
}

QCoro::Task<> ChecklistRepositoryImpl::remove(QString checklistId)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto removing = database->remove(QStringLiteral("DELETE FROM checklists WHERE id = ?"), checklistId);
    co_await removing;
}

// Does not compare with the stored value first, so setting the same flag again still renews
// updated_at and with it the checklist's place in the sorted list.
QCoro::Task<> ChecklistRepositoryImpl::setHidden(QString checklistId, bool hidden)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    // Only these two columns are set, so the name's cipher text is neither read nor encrypted
    // again.
    db::ChecklistsCompanion changes;
    changes.set<&db::Checklist::hidden>(hidden);
    changes.set<&db::Checklist::updatedAt>(Instant::now());
    auto updating = updateCompanion<db::ChecklistsTable>(*database, changes, QStringLiteral("id = ?"), {checklistId});
    co_await updating;
}

// The row id is derived from the checklist and the student, so ticking and then unticking one
// student addresses the same row. Unticking stores checked as false and does not delete the row.
QCoro::Task<> ChecklistRepositoryImpl::toggle(QString checklistId, QString studentId, bool checked)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    // ON CONFLICT DO UPDATE, never REPLACE: a replace deletes the row first, which fires the
    // cascades and the capture of a delete.
    const db::ChecklistState row{checklistStateId(checklistId, studentId), checklistId, studentId, checked,
                                 Instant::now()};
    auto upserting = upsertRow<db::ChecklistStatesTable>(*database, row);
    co_await upserting;
}

}  // namespace sorvantik
