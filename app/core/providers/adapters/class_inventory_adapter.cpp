/*
 * Answers questions about classes and their school years by asking the class repository and
 * narrowing what comes back. The coroutine methods copy the shared pointer, start the repository
 * call and await it, so nothing after the suspension touches the adapter. No result is kept here,
 * so a repeated call asks the repository again.
 */
#include "app/core/providers/adapters/class_inventory_adapter.h"

namespace sorvantik {

// Each operation keeps its own reference to the repository (the adapter may be rebuilt while a
// call runs).

Stream<QSet<QString>> ClassInventoryAdapter::watchYearsWithClasses()
{
    return m_classes->watchClasses().map([](const QList<SchoolClassEntity>& classes) {
        // Classes of the same year collapse into one entry: three classes in two years give a set
        // of two, no classes an empty set.
        QSet<QString> years;
        for (const SchoolClassEntity& schoolClass : classes) {
            years.insert(schoolClass.schoolYear);
        }
        return years;
    });
}

QCoro::Task<QString> ClassInventoryAdapter::schoolYearOf(QString classId)
{
    const auto classes = m_classes;
    auto read = classes->getClass(std::move(classId));
    const SchoolClassEntity schoolClass = co_await std::move(read);
    co_return schoolClass.schoolYear;
}

QCoro::Task<QList<ClassRef>> ClassInventoryAdapter::classRefs()
{
    const auto classes = m_classes;
    auto read = classes->classRefs();
    co_return co_await std::move(read);
}

QCoro::Task<QList<ClassRef>> ClassInventoryAdapter::classRefs(WriteScope& scope)
{
    // The scope stays a reference across the suspension, so the caller must keep it alive until
    // the task has finished.
    const auto classes = m_classes;
    auto read = classes->classRefs(scope);
    co_return co_await std::move(read);
}

QCoro::Task<int> ClassInventoryAdapter::classCount()
{
    const auto classes = m_classes;
    auto count = classes->countClasses();
    co_return co_await std::move(count);
}

QCoro::Task<bool> ClassInventoryAdapter::hasAnyClasses()
{
    const auto classes = m_classes;
    auto read = classes->getClasses();
    const QList<SchoolClassEntity> all = co_await std::move(read);
    co_return !all.isEmpty();
}

}  // namespace sorvantik
