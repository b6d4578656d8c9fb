/*
 * Forwards the counting and deleting of expired lessons and classes to their repositories.
 */
#include "app/core/providers/retention_purge_adapter.h"

namespace sorvantik {

QCoro::Task<int> RetentionPurgeAdapter::countLessonsInRange(DaySpan span)
{
    // The copy lives in the coroutine frame, so nothing after the suspension reads the adapter's
    // member again.
    const auto lessons = m_lessons;
    auto count = lessons->countLessonsInRange(span);
    co_return co_await std::move(count);
}

QCoro::Task<CascadeCounts> RetentionPurgeAdapter::countCascadeOfYears(QSet<QString> schoolYears)
{
    // Without years there is nothing to count, and the repository is not asked.
    if (schoolYears.isEmpty()) {
        co_return CascadeCounts{};
    }
    const auto classes = m_classes;
    auto count = classes->countCascadeOfYears(std::move(schoolYears));
    co_return co_await std::move(count);
}

QCoro::Task<void> RetentionPurgeAdapter::clearLessonsInRange(DaySpan span)
{
    const auto lessons = m_lessons;
    auto clear = lessons->clearLessonsInRange(span);
    co_await std::move(clear);
}

QCoro::Task<void> RetentionPurgeAdapter::deleteClassesOfYears(QSet<QString> schoolYears)
{
    const auto classes = m_classes;
    // One read, then one class after another: a failure stops here and leaves what went before.
    auto read = classes->getClasses();
    const QList<SchoolClassEntity> all = co_await std::move(read);
    for (const SchoolClassEntity& schoolClass : all) {
        // The read returns classes of all years, so this test alone limits the deletion; an empty
        // set deletes nothing.
        if (schoolYears.contains(schoolClass.schoolYear)) {
            auto removal = classes->deleteClassWithAllData(schoolClass);
            co_await std::move(removal);
        }
    }
}

}  // namespace sorvantik
