/*
 * Reads the pupils of a class and writes new pupils, renames, deletions, moves and seats. Reads go
 * through one mapper, whose cache the watches and the single read share; a row that does not
 * decode drops out of the list and turns up in the watch of unreadable ids instead. Writes seal
 * names and seats under the pupil's id, so a new row needs its id before its texts. The write
 * coroutines hold the database themselves and do not rely on the repository staying alive.
 */
#include "app/features/students/data/student_repository_impl.h"

#include "app/core/database/app_database.h"
#include "app/core/database/id_in_list.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/watch/watch_guard.h"
#include "app/core/utils/tolerant_row_map.h"
#include "packages/observability/app_logger.h"
#include "packages/class_register/students/student_order.h"
#include "packages/schema/instant_converter.h"

#include <QHash>
#include <QUuid>

#include <algorithm>

namespace sorvantik {

namespace {

const QString tableLabel = QStringLiteral("students");

// A random id as text of 36 characters, hyphens included.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Whether the stored seat already is (x, y). An unreadable seat counts as changed, so the write
// replaces it.
bool seatUnchanged(const StudentMapper& mapper, const db::Student& row, const XyPos& next)
{
    // The caller asks about a concrete position, so a pupil without a seat always needs the write.
    if (!row.seat) {
        return false;
    }
    try {
        // Positions are compared, not cipher texts. The seat is not NULL here, so it either yields
        // a position or throws into the branch below.
        const std::optional<XyPos> stored = mapper.seatOf(row);
        return stored->x() == next.x() && stored->y() == next.y();
    } catch (...) {
        // The log names the row and the error, not the seat text.
        AppLogger::warn(QStringLiteral("students[\"") + row.id
                            + QStringLiteral("\"] seat unlesbar – wird überschrieben (Heilung)"),
                        LogArea::crypto, std::current_exception());
        return false;
    }
}

}  // namespace

StudentRepositoryImpl::StudentRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                             std::shared_ptr<DataEncryptionService> encryption)
    : m_database(std::move(database))
    , m_mapper(std::make_shared<StudentMapper>(std::move(encryption)))
{
}

// Rows that throw in the mapper are skipped, so one damaged pupil does not hide the rest of the
// class. Sorting comes last, on the opened names, because the database holds only cipher texts and
// cannot order by them.
QList<StudentEntity> StudentRepositoryImpl::sortedEntities(StudentMapper& mapper, const QList<db::Student>& rows)
{
    QList<StudentEntity> students = tolerantRowMap(
        tableLabel, rows, [&](const db::Student& row) { return mapper.fromRow(row); },
        [](const db::Student& row) { return row.id; });
    std::sort(students.begin(), students.end(), studentListLess);
    return students;
}

Stream<QList<StudentEntity>> StudentRepositoryImpl::watchStudentsForClass(QString classId)
{
    // The stream owns the mapper rather than the repository, so decoding still works if the
    // repository goes away first.
    const std::shared_ptr<StudentMapper> mapper = m_mapper;
    // Every change of the table is delivered, also an equal list.
    return watchRowsGuarded(*m_database, QStringLiteral("SELECT * FROM students WHERE class_id = ?"), {classId})
        .map([mapper](const SqlRows& rows) { return sortedEntities(*mapper, db::StudentsTable::mapAll(rows)); });
}

Stream<QStringList> StudentRepositoryImpl::watchUnreadableStudentIds(QString classId)
{
    const std::shared_ptr<StudentMapper> mapper = m_mapper;
    // The list read counts and logs these rows; here they are only named, in row order.
    return watchRowsGuarded(*m_database, QStringLiteral("SELECT * FROM students WHERE class_id = ?"), {classId})
        .map([mapper](const SqlRows& rows) {
            QStringList unreadable;
            for (const db::Student& row : db::StudentsTable::mapAll(rows)) {
                try {
                    // The record is dropped; what counts is whether decoding throws. A row that
                    // opens lands in the cache that the list read uses too.
                    mapper->fromRow(row);
                } catch (...) {
                    unreadable.append(row.id);
                }
            }
            return unreadable;
        });
}

QCoro::Task<QList<StudentEntity>> StudentRepositoryImpl::getStudentsForClass(QString classId)
{
    // The call holds what it needs: the repository may go away while the database answers.
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<StudentMapper> mapper = m_mapper;
    auto query = selectRows<db::StudentsTable>(*database, QStringLiteral("class_id = ?"), {classId});
    const QList<db::Student> rows = co_await query;
    co_return sortedEntities(*mapper, rows);
}

QCoro::Task<> StudentRepositoryImpl::insertNew(std::shared_ptr<AppDatabase> database,
                                               std::shared_ptr<StudentMapper> mapper, QString classId,
                                               QList<NamePair> names)
{
    // Besides saving a trip, this guarantees that the loop below runs at least once and fills the
    // statement that is dereferenced at the end.
    if (names.isEmpty()) {
        co_return;
    }
    const Instant now = Instant::now();
    // Points into the mapper, which this coroutine's own parameter keeps alive across the wait.
    const DataEncryptionService& encryption = mapper->encryption();
    QList<QList<SqlValue>> rows;
    rows.reserve(names.size());
    std::optional<SqlStatement> insert;
    for (const NamePair& name : std::as_const(names)) {
        // The id comes first because both names are sealed under it; changing it afterwards would
        // make them unreadable.
        const QString id = newId();
        const db::Student row{id,
                              classId,
                              encryption.encryptField(name.firstName, StudentMapper::firstNameContext(id)),
                              encryption.encryptField(name.lastName, StudentMapper::lastNameContext(id)),
                              std::nullopt,
                              now};
        const ColumnValues columns = db::StudentsTable::toColumns(row);
        // The statement is built from the first row and serves the others, since each row comes
        // from the same conversion and has the same columns in the same order.
        if (!insert) {
            insert = insertStatement<db::StudentsTable>(columns);
        }
        QList<SqlValue> values;
        values.reserve(columns.size());
        // The values must keep the column order, because the statement binds them by position.
        for (const auto& [column, value] : columns) {
            values.append(value);
        }
        rows.append(std::move(values));
    }
    // One prepared insert over all rows: all of them or none.
    auto inserting = database->batchRows(std::move(*insert), std::move(rows));
    co_await inserting;
}

QCoro::Task<> StudentRepositoryImpl::addStudents(QString classId, QList<NamePair> names)
{
    // The pointers are passed by value, so the insert does not depend on this object after it has
    // started.
    auto inserting = insertNew(m_database, m_mapper, std::move(classId), std::move(names));
    co_await inserting;
}

QCoro::Task<> StudentRepositoryImpl::copyStudents(QList<StudentEntity> students, QString targetClassId)
{
    // The copies are new rows: their names are encrypted under their own ids, never copied.
    QList<NamePair> names;
    names.reserve(students.size());
    for (const StudentEntity& student : std::as_const(students)) {
        // Only the names are taken over: a copy starts without a seat, and the original row stays
        // as it is.
        names.append(NamePair{student.firstName, student.lastName});
    }
    auto inserting = insertNew(m_database, m_mapper, std::move(targetClassId), std::move(names));
    co_await inserting;
}

// Writes only the names that differ from the record passed in, not from the stored row. Changing
// "Ina Tag" to "Ina Neu" therefore seals and writes the last name and the time, while the cipher
// text of the first name stays untouched.
QCoro::Task<> StudentRepositoryImpl::updateStudent(StudentEntity student, QString firstName, QString lastName)
{
    const bool firstChanged = firstName != student.firstName;
    const bool lastChanged = lastName != student.lastName;
    // Without a change the row keeps its time stamp and no table change is signalled.
    if (!firstChanged && !lastChanged) {
        co_return;
    }
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<StudentMapper> mapper = m_mapper;
    const QString& id = student.id;
    db::StudentsCompanion changes;
    if (firstChanged) {
        changes.set<&db::Student::encryptedFirstName>(
            mapper->encryption().encryptField(firstName, StudentMapper::firstNameContext(id)));
    }
    if (lastChanged) {
        changes.set<&db::Student::encryptedLastName>(
            mapper->encryption().encryptField(lastName, StudentMapper::lastNameContext(id)));
    }
    changes.set<&db::Student::updatedAt>(Instant::now());
    auto updating = updateCompanion<db::StudentsTable>(*database, changes, QStringLiteral("id = ?"), {id});
    co_await updating;
}

QCoro::Task<> StudentRepositoryImpl::deleteStudent(StudentEntity student)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    // The closure below refers to this copy, so it has to live until the transaction has been
    // awaited.
    const QString id = student.id;
    // The schema's cascades take the pupil's grades, overrides, markers, statuses and ticks.
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        auto removing = scope.remove(QStringLiteral("DELETE FROM students WHERE id = ?"), id);
        co_await removing;
    };
    auto transaction = database->transaction(write);
    co_await transaction;
}

QCoro::Task<> StudentRepositoryImpl::moveStudents(QStringList studentIds, QString targetClassId)
{
    if (studentIds.isEmpty()) {
        co_return;
    }
    const std::shared_ptr<AppDatabase> database = m_database;
    // The names keep their cipher texts: they are bound to the row's id, not to its class.
    QList<SqlValue> args = sqlArgs(targetClassId, InstantConverter::toSql(Instant::now()), targetClassId);
    // Pupils already in the target class are left out and keep seat and time stamp. The others
    // lose their seat, which belonged to the old class. The placeholders bind in order: target
    // class, time, target class again, then the ids that the list helper adds to the arguments.
    const QString sql =
        QStringLiteral("UPDATE students SET class_id = ?, seat = NULL, updated_at = ? WHERE class_id != ? AND ")
        + idInList(QStringLiteral("id"), studentIds, args);
    auto updating = database->update(sql, args);
    co_await updating;
}

// Applies a patch of seats in one transaction, so the stored seats it compares with are the ones
// it then overwrites. A patch may set a seat, clear it or do neither; the last kind writes
// nothing. If a pupil is stored at (2, 3) and the patch sets (2, 3), the row is skipped and its
// time stamp stays.
QCoro::Task<> StudentRepositoryImpl::updateStudentPositions(SeatPositions positions)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<StudentMapper> mapper = m_mapper;
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        // Without ids there is nothing to look up, so the transaction ends before a query is
        // built.
        if (positions.isEmpty()) {
            co_return;
        }
        // One time for the whole patch, so seats changed together carry the same stamp.
        const SqlValue now = InstantConverter::toSql(Instant::now());
        QList<SqlValue> args;
        const QString where = idInList(QStringLiteral("id"), positions.keys(), args);
        auto reading = selectRows<db::StudentsTable>(scope, where, args);
        const QList<db::Student> rows = co_await reading;
        // Keyed by id, because the rows come back in no set order and may be fewer than the ids
        // asked for.
        QHash<QString, db::Student> stored;
        for (const db::Student& row : rows) {
            stored.insert(row.id, row);
        }
        QList<QList<SqlValue>> updates;
        for (auto it = positions.cbegin(); it != positions.cend(); ++it) {
            const QString& id = it.key();
            const FieldPatch<XyPos>& patch = it.value();
            const auto found = stored.constFind(id);
            if (patch.isSet()) {
                // An id without a stored row is not skipped, but its update matches no row and so
                // changes nothing. An unreadable seat counts as changed and is replaced here.
                if (found != stored.cend() && seatUnchanged(*mapper, *found, patch.value())) {
                    continue;
                }
                // The order follows the placeholders of the update below: seat, time, id.
                updates.append(sqlArgs(mapper->encryptSeat(id, patch.value()), now, id));
            } else if (patch.isClear()) {
                // The seat is already NULL, so clearing it would only move the time stamp.
                if (found != stored.cend() && !found->seat) {
                    continue;
                }
                updates.append(sqlArgs(SqlValue(nullptr), now, id));
            }
        }
        // Everything asked for is already stored, so no write is sent.
        if (updates.isEmpty()) {
            co_return;
        }
        // Setting and clearing share this one statement; a cleared seat is simply bound as NULL.
        auto updating =
            scope.batchRows(SqlStatement(StatementKind::update,
                                         QStringLiteral("UPDATE students SET seat = ?, updated_at = ? WHERE id = ?")),
                            std::move(updates));
        co_await updating;
    };
    auto transaction = database->transaction(write);
    co_await transaction;
}

}  // namespace sorvantik
