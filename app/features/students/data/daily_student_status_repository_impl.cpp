#include "app/features/students/data/daily_student_status_repository_impl.h"

#include "app/features/students/data/strict_watch.h"

namespace sorvantik {

namespace {

const QString ofClassSql =
    QStringLiteral("SELECT daily_student_statuses.* FROM daily_student_statuses INNER JOIN students ON students.id = "
                   "daily_student_statuses.student_id WHERE students.class_id = ?");

}  // namespace

DailyStudentStatusRepositoryImpl::DailyStudentStatusRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                                   std::shared_ptr<DataEncryptionService> encryption)
    : m_database(std::move(database))
    , m_mapper(std::make_shared<DailyStudentStatusMapper>(std::move(encryption)))
{
}

Stream<QList<DailyStudentStatusEntity>> DailyStudentStatusRepositoryImpl::watchStatusesForStudent(QString studentId)
{
    return watchAllRows<db::DailyStudentStatusesTable, DailyStudentStatusEntity>(
        *m_database, QStringLiteral("SELECT * FROM daily_student_statuses WHERE student_id = ?"), {studentId}, m_mapper,
        true, false);
}

Stream<QList<DailyStudentStatusEntity>> DailyStudentStatusRepositoryImpl::watchStatusesForClass(QString classId)
{
    return watchAllRows<db::DailyStudentStatusesTable, DailyStudentStatusEntity>(*m_database, ofClassSql, {classId},
                                                                                 m_mapper, false, true);
}

QCoro::Task<QList<DailyStudentStatusEntity>> DailyStudentStatusRepositoryImpl::getStatusesForClass(QString classId)
{
    // The call holds what it needs: the repository may go away while the database answers.
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<DailyStudentStatusMapper> mapper = m_mapper;
    auto selecting = database->select(ofClassSql, {classId});
    SqlRows rows = co_await selecting;
    auto decoding =
        decodeAllRows<db::DailyStudentStatusesTable, DailyStudentStatusEntity>(mapper, std::move(rows), false);
    co_return co_await decoding;
}

Stream<QList<DailyStudentStatusEntity>> DailyStudentStatusRepositoryImpl::watchStatusesForClassAndDate(QString classId,
                                                                                                       CalendarDay date)
{
    // The day is compared in its stored text form.
    return watchAllRows<db::DailyStudentStatusesTable, DailyStudentStatusEntity>(
        *m_database, ofClassSql + QStringLiteral(" AND daily_student_statuses.date = ?"),
        sqlArgs(classId, date.toIso()), m_mapper, false, true);
}

}  // namespace sorvantik
