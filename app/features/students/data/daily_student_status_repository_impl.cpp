/*
 * Reads daily statuses once or as a stream, running the rows through a decrypting reader. The
 * public methods choose the SQL, its arguments and the order; watch() sets up the streams, and
 * takeStatuses() turns a finished reader into a list for both kinds of read. The decryptor is
 * shared by the readers, while each one-time read gets a reader of its own and streams create
 * theirs through a factory.
 */
#include "app/features/students/data/daily_student_status_repository_impl.h"

#include "app/core/database/watch/reader_watch.h"
#include "packages/crypto/data_encryption_service.h"

#include <algorithm>

namespace sorvantik {

namespace {

// A status knows only its pupil, so the class is reached through the join. The text ends inside
// the WHERE clause so that further conditions can be added with AND, and it must stay above the
// constants built from it.
const QString ofClassFrom = QStringLiteral(" FROM daily_student_statuses INNER JOIN students ON students.id = "
                                           "daily_student_statuses.student_id WHERE students.class_id = ?");
const QString ofClassSql = QStringLiteral("SELECT daily_student_statuses.*") + ofClassFrom;
// Watched class-wide: each row with its rowid, so a few changed statuses are read again alone.
const QString keyedOfClassSql = QStringLiteral("SELECT daily_student_statuses.rowid AS ")
                                + QString::fromLatin1(kRowKeyColumn) + QStringLiteral(", daily_student_statuses.*")
                                + ofClassFrom;
// One placeholder takes all changed rowids as a JSON array, so the SQL stays the same however many
// there are.
const QString changedRowsOnly = QStringLiteral(" AND daily_student_statuses.rowid IN (SELECT value FROM json_each(?))");

NarrowedSelect narrowed(const QString& keyedSql)
{
    // The condition goes last, so its placeholder follows those of the base select: for a class
    // and a day the order is class id, date, rowids.
    return NarrowedSelect{QStringLiteral("daily_student_statuses"), keyedSql + changedRowsOnly};
}

// The statuses of one run in query order (with newestFirst by day, newest first); the first row
// that did not decode fails the whole list.
QList<DailyStudentStatusEntity> takeStatuses(DailyStudentStatusReader& reader, bool newestFirst)
{
    // Revocation is tested before the failed rows, so a lost key is reported as such and not as
    // the decoding error of some row.
    if (reader.revoked()) {
        FieldDecryptor::throwRevoked();
    }
    if (!reader.undecodable().isEmpty()) {
        std::rethrow_exception(reader.undecodable().first().error);
    }
    QList<DailyStudentStatusEntity> statuses = reader.takeEntities();
    if (newestFirst) {
        // The comparison is reversed to put 3 May before 2 May. Being stable, the sort leaves
        // statuses of the same day in query order.
        std::stable_sort(
            statuses.begin(), statuses.end(),
            [](const DailyStudentStatusEntity& a, const DailyStudentStatusEntity& b) { return b.date < a.date; });
    }
    return statuses;
}

}  // namespace

DailyStudentStatusRepositoryImpl::DailyStudentStatusRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                                   std::shared_ptr<DataEncryptionService> encryption,
                                                                   std::shared_ptr<FieldDecryptor> decryptor)
    : m_database(std::move(database))
    , m_decryptor(decryptor ? std::move(decryptor) : std::make_shared<FieldDecryptor>(*encryption))
{
}

Stream<QList<DailyStudentStatusEntity>>
DailyStudentStatusRepositoryImpl::watch(QString sql, QList<SqlValue> args, bool newestFirst, bool suppressEqual,
                                        std::optional<NarrowedSelect> narrowedSelect) const
{
    // Copied to a local so that the factory holds the decryptor itself and not this; the stream
    // can then create readers without the repository.
    const std::shared_ptr<FieldDecryptor> decryptor = m_decryptor;
    return watchThroughReader<QList<DailyStudentStatusEntity>, DailyStudentStatusReader>(
        *m_database, std::move(sql), std::move(args),
        [decryptor] { return std::make_shared<DailyStudentStatusReader>(decryptor); },
        [newestFirst](DailyStudentStatusReader& reader) -> std::optional<QList<DailyStudentStatusEntity>> {
            // After the key went, nothing more: the session's screens are on their way out.
            if (reader.revoked()) {
                // An empty result stands for no list at all, unlike an empty list. The one-time
                // read gets an exception in this case.
                return std::nullopt;
            }
            return takeStatuses(reader, newestFirst);
        },
        suppressEqual, std::move(narrowedSelect));
}

Stream<QList<DailyStudentStatusEntity>> DailyStudentStatusRepositoryImpl::watchStatusesForStudent(QString studentId)
{
    // Sorted newest first and without a row key, so no narrowed select is passed and a change
    // reads the pupil's statuses again as a whole.
    return watch(QStringLiteral("SELECT * FROM daily_student_statuses WHERE student_id = ?"), {studentId}, true, false);
}

Stream<QList<DailyStudentStatusEntity>> DailyStudentStatusRepositoryImpl::watchStatusesForClass(QString classId)
{
    // The narrowed select is derived from the same keyed text, so both return the same columns and
    // keep to the same class.
    return watch(keyedOfClassSql, {classId}, false, true, narrowed(keyedOfClassSql));
}

QCoro::Task<QList<DailyStudentStatusEntity>> DailyStudentStatusRepositoryImpl::getStatusesForClass(QString classId)
{
    // Uses the select without the row key, since a single read has no later changes to match.
    return readThroughReader<QList<DailyStudentStatusEntity>, DailyStudentStatusReader>(
        m_database, ofClassSql, {classId}, std::make_shared<DailyStudentStatusReader>(m_decryptor),
        [](DailyStudentStatusReader& reader) { return takeStatuses(reader, false); });
}

Stream<QList<DailyStudentStatusEntity>> DailyStudentStatusRepositoryImpl::watchStatusesForClassAndDate(QString classId,
                                                                                                       CalendarDay date)
{
    // The day is compared in its stored text form.
    const QString sql = keyedOfClassSql + QStringLiteral(" AND daily_student_statuses.date = ?");
    // The date condition is already part of sql when narrowed() extends it, so a narrowed run
    // stays within the day and the arguments keep their order.
    return watch(sql, sqlArgs(classId, date.toIso()), false, true, narrowed(sql));
}

}  // namespace sorvantik
