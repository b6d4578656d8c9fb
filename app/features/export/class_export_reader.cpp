/*
 * Builds one select per list, runs them all in a single database job and turns the rows into
 * entities. read() and readAccount() differ in the statements they pass on; both end in
 * readSelects(), which checks the outcomes before it hands out any entity. Grades and statuses are
 * decoded by row readers given to the job, while the other lists are mapped afterwards from the
 * returned rows. Statements, readers and outcomes share the positions named by Part, so these
 * lists must stay aligned.
 */
#include "app/features/export/class_export_reader.h"

#include "app/core/database/app_database.h"
#include "app/core/database/connection/db_connection.h"
#include "app/core/utils/tolerant_row_map.h"
#include "app/features/grades/data/assessment_mapper.h"
#include "app/features/grades/data/cached_decode.h"
#include "app/features/grades/data/grade_override_mapper.h"
#include "app/features/grades/data/grade_rows.h"
#include "app/features/grades/data/worker_decode.h"
#include "app/features/students/data/daily_student_status_mapper.h"
#include "app/features/students/data/strict_watch.h"
#include "app/features/students/data/student_event_mapper.h"
#include "app/features/students/data/student_mapper.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/field_decryptor.h"
#include "packages/schema/assessments_table.h"
#include "packages/schema/grade_overrides_table.h"
#include "packages/schema/student_events_table.h"
#include "packages/schema/students_table.h"

namespace sorvantik {

namespace {

// The last enumerator is the number of lists and also the position of the first further select. A
// new list goes before it and needs its slot filled in classSelects().
enum Part { pupils, grades, overrides, assessments, statuses, markers, parts };

// One class's rows, or every class's in the order they were stored.
QList<SqlStatement> classSelects(const std::optional<QString>& classId)
{
    // Each statement for one class has exactly one placeholder; without a class there is none, so
    // nothing may be bound.
    const QList<SqlValue> args = classId ? QList<SqlValue>{*classId} : QList<SqlValue>{};
    const auto select = [&](const QString& sql, const QString& classColumn, const QString& order) {
        // For pupils this gives "SELECT * FROM students WHERE class_id = ?" for one class and
        // "SELECT * FROM students ORDER BY rowid" for every class. A one-class read asks for no
        // order.
        const QString tail = classId ? QStringLiteral(" WHERE ") + classColumn + QStringLiteral(" = ?")
                                     : QStringLiteral(" ORDER BY ") + order;
        return SqlStatement(StatementKind::select, sql + tail, args);
    };
    // Made at full size so that the assignments below can go by position; a slot left unfilled
    // would send an empty statement.
    QList<SqlStatement> selects(parts, SqlStatement(StatementKind::select, QString(), {}));
    selects[pupils] =
        select(QStringLiteral("SELECT * FROM students"), QStringLiteral("class_id"), QStringLiteral("rowid"));
    // The grade select takes a filter but no separate ordering, so the read of every class passes
    // a condition that is true for each row and hangs the ORDER BY on it.
    const QString gradeFilter = classId ? QStringLiteral("s.class_id = ?") : QStringLiteral("1 ORDER BY g.rowid");
    selects[grades] = SqlStatement(
        StatementKind::select,
        gradePairSelect(QStringLiteral("INNER JOIN students s ON s.id = g.student_id"), gradeFilter), args);
    // The class is reached through the pupil. Selecting only o.* keeps the pupil's columns, such
    // as a second id, out of the rows the mapper sees. The inner join also drops rows whose pupil
    // is not stored, even when every class is read.
    selects[overrides] = select(QStringLiteral("SELECT o.* FROM grade_overrides o INNER JOIN students s "
                                               "ON s.id = o.student_id"),
                                QStringLiteral("s.class_id"), QStringLiteral("o.rowid"));
    selects[assessments] =
        select(QStringLiteral("SELECT * FROM assessments"), QStringLiteral("class_id"), QStringLiteral("rowid"));
    selects[statuses] = select(QStringLiteral("SELECT d.* FROM daily_student_statuses d INNER JOIN students s "
                                              "ON s.id = d.student_id"),
                               QStringLiteral("s.class_id"), QStringLiteral("d.rowid"));
    selects[markers] = select(QStringLiteral("SELECT e.* FROM student_events e INNER JOIN students s "
                                             "ON s.id = e.student_id"),
                              QStringLiteral("s.class_id"), QStringLiteral("e.rowid"));
    return selects;
}

}  // namespace

// The fallback decryptor is built from the member, since the encryption parameter has been moved
// from by then. This relies on m_encryption being declared before m_decryptor, and on a non-null
// encryption service when no decryptor is given.
ClassExportReader::ClassExportReader(std::shared_ptr<AppDatabase> database,
                                     std::shared_ptr<DataEncryptionService> encryption,
                                     std::shared_ptr<FieldDecryptor> decryptor)
    : m_database(std::move(database))
    , m_encryption(std::move(encryption))
    , m_decryptor(decryptor ? std::move(decryptor) : std::make_shared<FieldDecryptor>(*m_encryption))
{
}

QCoro::Task<ClassExportData> ClassExportReader::read(QString classId) const
{
    auto reading = readSelects(classSelects(classId));
    AccountExportReading read = co_await reading;
    co_return std::move(read.lists);
}

QCoro::Task<AccountExportReading> ClassExportReader::readAccount(QList<SqlStatement> further) const
{
    // The lists' own selects must come first: readSelects() takes the outcomes from position parts
    // onward as the further ones.
    QList<SqlStatement> selects = classSelects(std::nullopt);
    selects.append(std::move(further));
    return readSelects(std::move(selects));
}

QCoro::Task<AccountExportReading> ClassExportReader::readSelects(QList<SqlStatement> selects) const
{
    // The call holds what it needs: the reader may go away while the database answers.
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    auto gradeReader = std::make_shared<GradeRowReader>(m_decryptor);
    auto statusReader = std::make_shared<DailyStudentStatusReader>(m_decryptor);
    // Positions without a reader stay null, and their rows come back in the outcome to be mapped
    // below.
    QList<std::shared_ptr<RowReader>> readers(selects.size());
    readers[grades] = gradeReader;
    readers[statuses] = statusReader;
    auto running = database->runReads(std::move(selects), readers);
    QList<ReadOutcome> outcomes = co_await running;
    // Drops the references held by this list, so that release() gives away the ones this call
    // still has.
    readers.clear();
    // What the worker built is let go of there, whatever comes of the read.
    const auto release = [&] {
        // The moves leave both pointers empty: release() runs once on each path, and neither
        // reader may be used after it.
        database->connection().dispose(std::move(gradeReader));
        database->connection().dispose(std::move(statusReader));
    };
    // Only the six lists are checked here, the first failure in Part order being the one thrown.
    // An error in a further select stays in its outcome for the caller.
    for (qsizetype part = 0; part < parts; ++part) {
        if (const std::exception_ptr error = outcomes[part].error) {
            release();
            std::rethrow_exception(error);
        }
    }
    // Asked before any entity is taken, so a revoked read ends in the decryptor's own error and
    // gives no lists.
    if (gradeReader->revoked() || statusReader->revoked()) {
        release();
        FieldDecryptor::throwRevoked();
    }

    AccountExportReading reading;
    // With just the six selects of read() this is an empty list.
    reading.further = outcomes.mid(parts);
    ClassExportData& data = reading.lists;
    StudentMapper pupilMapper(encryption);
    data.students = tolerantRowMap(
        QStringLiteral("students"), db::StudentsTable::mapAll(outcomes[pupils].result.rows),
        [&](const db::Student& row) { return pupilMapper.fromRow(row); },
        [](const db::Student& row) { return row.id; });

    // The reader only collected its failures while decoding; they are reported here, and the
    // readable grades are taken regardless.
    RowSkipTally skippedGrades(QStringLiteral("grades"));
    for (const RowUndecodable& row : gradeReader->undecodable()) {
        skippedGrades.skipped(row.id, row.error);
    }
    skippedGrades.finish();
    data.grades = gradeReader->takeEntities();

    const GradeOverrideMapper overrideMapper(encryption);
    for (const db::GradeOverride& row : db::GradeOverridesTable::mapAll(outcomes[overrides].result.rows)) {
        if (std::optional<GradeOverrideEntity> entity = overrideMapper.tryFromRow(row)) {
            data.overrides.append(std::move(*entity));
        }
    }

    if (!statusReader->undecodable().isEmpty()) {
        // Copied out before release(), which empties the pointer the error is reached through.
        const std::exception_ptr error = statusReader->undecodable().first().error;
        release();
        std::rethrow_exception(error);
    }
    data.statuses = statusReader->takeEntities();
    // Last use of both readers, so they are given back before the waits below.
    release();

    const auto markerMapper = std::make_shared<StudentEventMapper>();
    auto decodingMarkers = decodeAllRows<db::StudentEventsTable, StudentEventEntity>(
        markerMapper, std::move(outcomes[markers].result.rows), false);
    data.events = co_await decodingMarkers;

    // The mapper decides on the batches, and this function sends each one to a worker. The mapper
    // is a local of the coroutine, so it lives on while the decoding is awaited.
    AssessmentMapper assessmentMapper(encryption, [](AssessmentDecodeBatch batch) {
        return decodeInWorker(&decodeAssessmentBatch, std::move(batch));
    });
    auto decodingAssessments =
        assessmentMapper.fromRows(db::AssessmentsTable::mapAll(outcomes[assessments].result.rows));
    QList<RowDecode<AssessmentEntity>> decoded = co_await decodingAssessments;
    data.assessments = decodedEntities(QStringLiteral("assessments"), std::move(decoded));
    co_return reading;
}

}  // namespace sorvantik
