/*
 * Stores, removes, reads and watches grade overrides. Writes address a row by an id derived from
 * kind, scope and student, so setting the same override again reaches the same row and removal
 * needs no lookup. Reads and watches run a select and pass the rows through entitiesOf, which uses
 * the shared mapper. Coroutines and stream callbacks keep their own shared pointers, as they may
 * outlast the repository.
 */
#include "app/features/grades/data/grade_override_repository_impl.h"

#include "app/core/database/app_database.h"
#include "app/core/database/tables/field_id_of.h"
#include "packages/schema/grade_overrides_table.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/upsert.h"
#include "app/core/database/watch/watch_guard.h"
#include "app/core/database/id_in_list.h"
#include "packages/crypto/data_encryption_service.h"

namespace sorvantik {

namespace {

// Overrides are reached through their student because the class is a column of students. Selecting
// o.* keeps the student columns out of the rows that mapAll reads.
const QString ofClass = QStringLiteral(
    "SELECT o.* FROM grade_overrides o INNER JOIN students s ON s.id = o.student_id WHERE s.class_id = ?");

// Rows the mapper answers with nullopt are left out, so the list can be shorter than the rows. An
// exception from one row ends the whole conversion.
QList<GradeOverrideEntity> entitiesOf(const GradeOverrideMapper& mapper, const SqlRows& rows)
{
    QList<GradeOverrideEntity> entities;
    for (const db::GradeOverride& row : db::GradeOverridesTable::mapAll(rows)) {
        if (std::optional<GradeOverrideEntity> entity = mapper.tryFromRow(row)) {
            entities.append(std::move(*entity));
        }
    }
    return entities;
}

}  // namespace

GradeOverrideRepositoryImpl::GradeOverrideRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                         std::shared_ptr<DataEncryptionService> encryption)
    : m_database(std::move(database))
    , m_encryption(std::move(encryption))
    , m_mapper(std::make_shared<GradeOverrideMapper>(m_encryption))
{
}

QString GradeOverrideRepositoryImpl::idOf(GradeOverrideKind kind, GradeScope scope, const QString& studentId) const
{
    // The wire texts of kind and scope go into the id. Changing one of them would give existing
    // overrides a different id, and setOverride and removeOverride would no longer find them.
    return m_encryption->deterministicId(RecordIdInput::gradeOverride(toWire(kind), toWire(scope), studentId));
}

Stream<QList<GradeOverrideEntity>> GradeOverrideRepositoryImpl::watchRows(QString sql, QList<SqlValue> args) const
{
    // The callback captures the mapper and not this, so the stream does not depend on the
    // repository's lifetime.
    const std::shared_ptr<GradeOverrideMapper> mapper = m_mapper;
    return detail::convertRows<QList<GradeOverrideEntity>>(
        watchRowsGuarded(*m_database, std::move(sql), std::move(args)),
        [mapper](const SqlRows& rows) { return entitiesOf(*mapper, rows); });
}

Stream<QList<GradeOverrideEntity>> GradeOverrideRepositoryImpl::watchOverridesForStudents(QStringList studentIds)
{
    QList<SqlValue> args;
    // idInList returns the condition and fills args to match it, so it has to run before the query
    // is put together.
    const QString where = idInList(QStringLiteral("student_id"), studentIds, args);
    return watchRows(QStringLiteral("SELECT * FROM grade_overrides WHERE ") + where, args);
}

Stream<QList<GradeOverrideEntity>> GradeOverrideRepositoryImpl::watchOverridesForClass(QString classId)
{
    return watchRows(ofClass, sqlArgs(classId));
}

QCoro::Task<QList<GradeOverrideEntity>> GradeOverrideRepositoryImpl::getOverridesForClass(QString classId)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<GradeOverrideMapper> mapper = m_mapper;
    auto selecting = database->select(ofClass, classId);
    const SqlRows rows = co_await selecting;
    co_return entitiesOf(*mapper, rows);
}

QCoro::Task<void> GradeOverrideRepositoryImpl::setOverride(QString gradingSystemId, GradeOverrideKind kind,
                                                           std::optional<QString> note, GradeScope scope,
                                                           QString studentId, Decimal value)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    const std::shared_ptr<GradeOverrideMapper> mapper = m_mapper;
    const QString id = idOf(kind, scope, studentId);
    auto reading = selectRows<db::GradeOverridesTable>(*database, QStringLiteral("id = ?"), sqlArgs(id));
    const QList<db::GradeOverride> stored = co_await reading;
    if (!stored.isEmpty()) {
        // If the stored row does not decrypt, this throws and the row is not overwritten. If the
        // mapper answers nullopt, the code goes on and replaces the row.
        const std::optional<GradeOverrideEntity> current = mapper->tryFromRow(stored.first());
        // Saving what is already there writes nothing and leaves updatedAt alone. With 2.5 and no
        // note stored, saving 2.5 without a note in the same grading system returns here; adding a
        // note goes on to the upsert.
        if (current && current->value == value && current->note == note
            && current->gradingSystemId == gradingSystemId) {
            co_return;
        }
    }
    const FieldCryptoContext noteContext{id, fieldIdOf<db::GradeOverridesTable, &db::GradeOverride::encryptedNote>()};
    // The initialisers go by position and must follow the column order of db::GradeOverride.
    const db::GradeOverride row{
        id,
        studentId,
        toWire(scope),
        toWire(kind),
        *encryption->encryptFieldDouble(
            value.toDouble(),
            FieldCryptoContext{id, fieldIdOf<db::GradeOverridesTable, &db::GradeOverride::encryptedValue>()}),
        note ? std::optional<QString>(encryption->encryptField(*note, noteContext)) : std::nullopt,
        gradingSystemId,
        Instant::now()};
    auto writing = upsertRow<db::GradeOverridesTable>(*database, row);
    co_await writing;
}

QCoro::Task<void> GradeOverrideRepositoryImpl::removeOverride(GradeOverrideKind kind, GradeScope scope,
                                                              QString studentId)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    // If no row has this id, the statement deletes nothing and the call still completes.
    auto removing =
        database->remove(QStringLiteral("DELETE FROM grade_overrides WHERE id = ?"), idOf(kind, scope, studentId));
    co_await removing;
}

}  // namespace sorvantik
