#include "app/core/providers/adapters/retention_purge_adapter.h"

namespace sorvantik {

QCoro::Task<int> RetentionPurgeAdapter::countLessonsInRange(DaySpan span)
{
    const auto lessons = m_lessons;
    auto count = lessons->countLessonsInRange(span);
    co_return co_await std::move(count);
}

QCoro::Task<int> RetentionPurgeAdapter::countLessonsInRange(WriteScope& scope, DaySpan span)
{
    const auto lessons = m_lessons;
    auto count = lessons->countLessonsInRange(scope, span);
    co_return co_await std::move(count);
}

QCoro::Task<CascadeCounts> RetentionPurgeAdapter::countCascadeOfYears(QSet<QString> schoolYears)
{
    if (schoolYears.isEmpty()) {
        co_return CascadeCounts{};
    }
    const auto classes = m_classes;
    auto count = classes->countCascadeOfYears(std::move(schoolYears));
    co_return co_await std::move(count);
}

QCoro::Task<CascadeCounts> RetentionPurgeAdapter::countCascadeOfYears(WriteScope& scope, QSet<QString> schoolYears)
{
    if (schoolYears.isEmpty()) {
        co_return CascadeCounts{};
    }
    const auto classes = m_classes;
    auto count = classes->countCascadeOfYears(scope, std::move(schoolYears));
    co_return co_await std::move(count);
}

QCoro::Task<void> RetentionPurgeAdapter::clearLessonsInRange(WriteScope& scope, DaySpan span)
{
    const auto lessons = m_lessons;
    auto clear = lessons->clearLessonsInRange(scope, span);
    co_await std::move(clear);
}

QCoro::Task<void> RetentionPurgeAdapter::deleteClassesOfYears(WriteScope& scope, QSet<QString> schoolYears)
{
    const auto classes = m_classes;
    // By the plain year column and by id: a class whose encrypted fields cannot be read goes as
    // well, as the counts of the trace say. Inside the purge's write: a failure rolls back every
    // class deleted before it as well.
    auto read = classes->classRefs(scope);
    const QList<ClassRef> all = co_await std::move(read);
    for (const ClassRef& ref : all) {
        if (schoolYears.contains(ref.schoolYear)) {
            auto removal = classes->deleteClassWithAllData(scope, ref.id);
            co_await std::move(removal);
        }
    }
}

}  // namespace sorvantik
