/*
 * Serves the markers of a class or of one pupil, as a watch or, for a class, as a single read. The
 * three share one mapper and so one cache. They also share the strict row decode, so a marker of
 * unknown type fails the list instead of being left out.
 */
#include "app/features/students/data/student_event_repository_impl.h"

#include "app/features/students/data/strict_watch.h"

namespace sorvantik {

namespace {

// The class comes from the pupil's row, not from the marker, so a pupil who changes class takes
// the markers along.
const QString eventsOfClassSql = QStringLiteral(
    "SELECT student_events.* FROM student_events INNER JOIN students ON students.id = student_events.student_id "
    "WHERE students.class_id = ?");

}  // namespace

StudentEventRepositoryImpl::StudentEventRepositoryImpl(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database))
    , m_mapper(std::make_shared<StudentEventMapper>())
{
}

Stream<QList<StudentEventEntity>> StudentEventRepositoryImpl::watchEventsForClass(QString classId)
{
    return watchAllRows<db::StudentEventsTable, StudentEventEntity>(*m_database, eventsOfClassSql, {classId}, m_mapper,
                                                                    false, true);
}

Stream<QList<StudentEventEntity>> StudentEventRepositoryImpl::watchEventsForStudent(QString studentId)
{
    // The flags ask for newest day first and let an equal list through again.
    return watchAllRows<db::StudentEventsTable, StudentEventEntity>(
        *m_database, QStringLiteral("SELECT * FROM student_events WHERE student_id = ?"), {studentId}, m_mapper, true,
        false);
}

QCoro::Task<QList<StudentEventEntity>> StudentEventRepositoryImpl::getEventsForClass(QString classId)
{
    // The call holds what it needs: the repository may go away while the database answers.
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<StudentEventMapper> mapper = m_mapper;
    // Decoding starts after the rows have arrived, with the mapper held above.
    auto selecting = database->select(eventsOfClassSql, {classId});
    SqlRows rows = co_await selecting;
    auto decoding = decodeAllRows<db::StudentEventsTable, StudentEventEntity>(mapper, std::move(rows), false);
    co_return co_await decoding;
}

}  // namespace sorvantik
