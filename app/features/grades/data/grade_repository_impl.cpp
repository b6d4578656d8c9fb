/*
 * Reads, watches and writes grades, and builds the coverage of a span of days from grades and
 * absences. Grade lists go through a GradeRowReader, which decrypts with the shared m_decryptor,
 * and takeGrades then empties it. addGrade takes another path: inside one transaction it reads the
 * stored row through m_mapper and leaves the decision what to write to GradeRowWriter. Coverage
 * decrypts only absence types, through m_absences, which persists between emissions. Coroutines
 * and callbacks copy the shared members they need before any waiting begins.
 */
#include "app/features/grades/data/grade_repository_impl.h"

#include "app/core/database/app_database.h"
#include "app/core/database/tables/field_id_of.h"
#include "packages/schema/daily_student_statuses_table.h"
#include "packages/schema/grades_table.h"
#include "packages/class_register/grades/daily_entry.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/watch/reader_watch.h"
#include "app/core/utils/tolerant_row_map.h"
#include "app/core/database/watch/watch_guard.h"
#include "app/features/grades/data/decoded_watch.h"
#include "app/features/grades/data/grade_rows.h"
#include "app/core/database/id_in_list.h"
#include "app/features/grades/data/unreadable_row.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/core/app_error.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/field_decryptor.h"

namespace sorvantik {

namespace {

const QString gradesLabel = QStringLiteral("grades");
const FieldId absenceField = fieldIdOf<db::DailyStudentStatusesTable, &db::DailyStudentStatus::encryptedAbsenceType>();

// A grade belongs to an assessment (and has its date) or to a day, never both: one part for each,
// so each reaches its grades through an index. Asked by the day either one has, no index served and
// a year of grades was read in full (tens of milliseconds on the database's worker as the week
// first showed). The assessments, a few hundred a year, are read in full, their grades by the
// assessment index (CROSS JOIN keeps that order).
const QString coverageSql = QStringLiteral(
    "SELECT 'note' AS art, s.class_id AS class_id, a.date AS tag, g.student_id AS student_id, "
    "NULL AS row_id, NULL AS cipher, 0 AS anzahl "
    "FROM assessments a CROSS JOIN grades g ON g.assessment_id = a.id JOIN students s ON s.id = g.student_id "
    "WHERE a.date BETWEEN ?1 AND ?2 AND g.encrypted_value IS NOT NULL "
    "UNION ALL "
    "SELECT 'note', s.class_id, g.date, g.student_id, NULL, NULL, 0 "
    "FROM grades g JOIN students s ON s.id = g.student_id "
    "WHERE g.date BETWEEN ?1 AND ?2 AND g.encrypted_value IS NOT NULL "
    "UNION ALL "
    "SELECT 'status', s.class_id, d.date, d.student_id, d.id, d.encrypted_absence_type, 0 "
    "FROM daily_student_statuses d JOIN students s ON s.id = d.student_id "
    "WHERE d.date BETWEEN ?1 AND ?2 AND d.encrypted_absence_type IS NOT NULL "
    "UNION ALL "
    "SELECT 'staerke', s.class_id, NULL, NULL, NULL, NULL, COUNT(*) FROM students s GROUP BY s.class_id");

// The grades of one run, the undecodable ones skipped and reported under the table's label.
QList<GradeEntity> takeGrades(GradeRowReader& reader)
{
    // This comes first so that a run hit by a revoked key fails and does not pass for a short or
    // empty list.
    if (reader.revoked()) {
        FieldDecryptor::throwRevoked();
    }
    RowSkipTally tally(gradesLabel);
    // An undecodable row costs only itself: of three rows with one damaged, two entities are
    // returned and one id is tallied.
    for (const RowUndecodable& row : reader.undecodable()) {
        tally.skipped(row.id, row.error);
    }
    tally.finish();
    return reader.takeEntities();
}

CalendarDay coverageDay(const QString& text)
{
    const std::optional<CalendarDay> day = CalendarDay::tryParse(text);
    // Formatting the parsed day again and comparing admits only the canonical spelling. A day
    // written without its leading zero would be refused here even if tryParse accepted it.
    if (!day || day->toIso() != text) {
        throw FormatException(QStringLiteral("Kein Kalendertag (erwartet YYYY-MM-DD)"), text);
    }
    return *day;
}

}  // namespace

// Members are initialised in the order the header declares them, so m_encryption is set before the
// later ones use it. They must use the member, since the parameter has been moved from. Without a
// decryptor the service is dereferenced here and must not be null.
GradeRepositoryImpl::GradeRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                         std::shared_ptr<DataEncryptionService> encryption,
                                         std::shared_ptr<FieldDecryptor> decryptor)
    : m_database(std::move(database))
    , m_encryption(std::move(encryption))
    , m_decryptor(decryptor ? std::move(decryptor) : std::make_shared<FieldDecryptor>(*m_encryption))
    , m_mapper(std::make_shared<GradeMapper>(m_encryption))
    , m_writer(m_encryption, GradeScaleMarkerSource(m_encryption))
{
}

// Each call gets a new GradeRowReader, because the reader collects the entities and failures of
// one run.
QCoro::Task<QList<GradeEntity>> GradeRepositoryImpl::readGrades(QString sql, QList<SqlValue> args) const
{
    // The call holds what it needs: the repository may go away while the database answers.
    return readThroughReader<QList<GradeEntity>, GradeRowReader>(
        m_database, std::move(sql), std::move(args), std::make_shared<GradeRowReader>(m_decryptor), &takeGrades);
}

QCoro::Task<QList<GradeEntity>> GradeRepositoryImpl::getGradesForClass(QString classId)
{
    return readGrades(gradePairSelect(QStringLiteral("INNER JOIN students s ON s.id = g.student_id"),
                                      QStringLiteral("s.class_id = ?")),
                      {classId});
}

QCoro::Task<QList<GradeEntity>> GradeRepositoryImpl::getGradesForStudents(QStringList studentIds)
{
    // Without ids the answer is known, so no query is built or sent.
    if (studentIds.isEmpty()) {
        co_return QList<GradeEntity>();
    }
    QList<SqlValue> args;
    const QString where = idInList(QStringLiteral("g.student_id"), studentIds, args);
    auto reading = readGrades(gradePairSelect({}, where), args);
    co_return co_await reading;
}

Stream<QList<GradeEntity>> GradeRepositoryImpl::watchGradesForStudents(QStringList studentIds)
{
    // One empty list is emitted so that a listener gets a first value and does not wait. There is
    // no query behind the stream, hence no cleanup function.
    if (studentIds.isEmpty()) {
        return Stream<QList<GradeEntity>>::create([](StreamSink<QList<GradeEntity>> sink) -> std::function<void()> {
            sink.add({});
            return {};
        });
    }
    QList<SqlValue> args;
    // The same condition and arguments serve both selects. In the narrowed one the parentheses
    // make the AND apply to the whole condition, and the additional placeholder after it takes a
    // JSON array of the changed rowids.
    const QString where = idInList(QStringLiteral("g.student_id"), studentIds, args);
    const std::shared_ptr<FieldDecryptor> decryptor = m_decryptor;
    // A few changed grades are read again alone.
    const NarrowedSelect narrowed{
        QStringLiteral("grades"),
        gradePairSelect(
            {}, QStringLiteral("(") + where + QStringLiteral(") AND g.rowid IN (SELECT value FROM json_each(?))"),
            true)};
    // The reader factory captures the decryptor and not this, so the watch can go on without the
    // repository.
    return watchThroughReader<QList<GradeEntity>, GradeRowReader>(
        *m_database, gradePairSelect({}, where, true), args,
        [decryptor] { return std::make_shared<GradeRowReader>(decryptor); },
        [](GradeRowReader& reader) -> std::optional<QList<GradeEntity>> {
            // After the key went, nothing more: the session's screens are on their way out.
            if (reader.revoked()) {
                return std::nullopt;
            }
            return takeGrades(reader);
        },
        true, narrowed);
}

Stream<WeekCoverage> GradeRepositoryImpl::watchCoverage(DaySpan span)
{
    // The absence cache is shared with the callback, so a later emission needs to decrypt only
    // status rows that are new or whose cipher has changed.
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    const std::shared_ptr<AbsenceCache> absences = m_absences;
    auto toCoverage = [encryption, absences](SqlRows rows) -> QCoro::Task<WeekCoverage> {
        QHash<QString, int> sizes;
        QList<CoverageMark> marks;
        for (const SqlRow& row : std::as_const(rows)) {
            const QString art = row.text(QStringLiteral("art"));
            const QString classId = row.text(QStringLiteral("class_id"));
            // These rows carry a class's head count and have NULL for day and student, so they
            // must leave the loop before the tag column is parsed. A class of 24 students gives
            // one row with anzahl 24; a class without students gives none.
            if (art == QLatin1String("staerke")) {
                sizes.insert(classId, int(row.integer(QStringLiteral("anzahl"))));
                continue;
            }
            if (art == QLatin1String("status")) {
                const QString rowId = row.text(QStringLiteral("row_id"));
                const QString cipher = row.text(QStringLiteral("cipher"));
                // The row id is the key and the cipher the content to compare, so an edited status
                // is decrypted anew. An exception from here or from coverageDay fails the whole
                // emission.
                const AbsenceType absence = absences->resolve(rowId, cipher, [&] {
                    return AbsenceRegistry::fromId(
                        encryption->decryptField(cipher, FieldCryptoContext{rowId, absenceField}));
                });
                // The type is encrypted, so SQL can only ask whether there is one. Here excused
                // and unexcused absences pass and count like a grade for that day; other types
                // leave no mark.
                if (!(absence == AbsenceRegistry::unexcused() || absence == AbsenceRegistry::excused())) {
                    continue;
                }
            }
            // Marks are not made unique: UNION ALL keeps duplicates, so two grades of a student on
            // one day arrive as two marks at WeekCoverage::from.
            marks.append(CoverageMark{classId, coverageDay(row.text(QStringLiteral("tag"))),
                                      row.text(QStringLiteral("student_id"))});
        }
        co_return WeekCoverage::from(sizes, marks);
    };
    // The span's first and last day both count, as BETWEEN includes its bounds. The numbered
    // placeholders let two arguments serve all three dated parts of the query.
    return decodedWatch<WeekCoverage>(
        watchRowsGuarded(*m_database, coverageSql, sqlArgs(span.start().toIso(), span.end().toIso())), toCoverage,
        true);
}

QCoro::Task<void> GradeRepositoryImpl::addGrade(QString assessmentId, std::optional<QString> note, QString studentId,
                                                std::optional<Decimal> value)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<GradeMapper> mapper = m_mapper;
    const GradeRowWriter writer = m_writer;
    // The id follows from student and assessment, so saving again reaches the same row. The target
    // has no day of its own because the assessment supplies it.
    const GradeRowTarget target{m_encryption->deterministicId(RecordIdInput::gradeAssessment(studentId, assessmentId)),
                                studentId, assessmentId, std::nullopt};
    const std::optional<QString> nextNote = DailyEntry::normalisedNote(note);
    // Reading and writing share one transaction, so the plan is made from the very row it changes.
    // Capturing locals by reference works because this coroutine stays suspended on the
    // transaction until the body is done.
    auto body = [&](DbScope& scope) -> QCoro::Task<void> {
        auto readGrade = selectRows<db::GradesTable>(scope, QStringLiteral("id = ?"), sqlArgs(target.id));
        const QList<db::Grade> grades = co_await readGrade;
        std::optional<StoredGradeRow> stored;
        // With no row found, stored stays empty, which makes the writer insert.
        if (!grades.isEmpty()) {
            auto readAssessment =
                selectRows<db::AssessmentsTable>(scope, QStringLiteral("id = ?"), sqlArgs(assessmentId));
            const QList<db::Assessment> assessments = co_await readAssessment;
            const std::optional<db::Assessment> assessment =
                assessments.isEmpty() ? std::nullopt : std::optional<db::Assessment>(assessments.first());
            // The grading system is a plain column and is taken before decoding, so the writer
            // knows it even if the encrypted fields fail.
            stored = StoredGradeRow{grades.first().gradingSystemId};
            try {
                const GradeEntity current = mapper->fromRow(grades.first(), assessment);
                stored->value = current.value;
                stored->note = current.note;
            } catch (...) {
                // The failure is kept and not rethrown: the writer decides whether a row with this
                // error may be overwritten.
                stored->unreadable = std::current_exception();
            }
        }
        auto writing = writer.write(scope, target, stored, value, nextNote, Instant::now());
        co_await writing;
    };
    auto running = database->transaction(body);
    co_await running;
}

QCoro::Task<void> GradeRepositoryImpl::deleteAssessmentGrade(QString assessmentId, QString studentId)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    // The row is matched by student and assessment, not by the derived id. If there is none,
    // nothing is deleted and the call completes.
    auto removing = database->remove(QStringLiteral("DELETE FROM grades WHERE student_id = ? AND assessment_id = ?"),
                                     studentId, assessmentId);
    co_await removing;
}

}  // namespace sorvantik
