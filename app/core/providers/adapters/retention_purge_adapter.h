#pragma once

#include "app/core/providers/i_untis_lesson_range_port.h"
#include "packages/class_register/classes/i_class_repository.h"
#include "packages/retention/i_retention_inventory.h"
#include "packages/retention/i_retention_purge.h"

#include <memory>

namespace sorvantik {

// What the retention policy counts and deletes, over the class repository and the imported-lesson
// repository. Holds only the two; one instance serves both ports.
class RetentionPurgeAdapter final : public IRetentionInventory, public IRetentionPurge
{
public:
    RetentionPurgeAdapter(std::shared_ptr<IClassRepository> classes, std::shared_ptr<IUntisLessonRangePort> lessons)
        : m_classes(std::move(classes))
        , m_lessons(std::move(lessons))
    {
    }

    QCoro::Task<int> countLessonsInRange(DaySpan span) override;
    QCoro::Task<int> countLessonsInRange(WriteScope& scope, DaySpan span) override;
    QCoro::Task<CascadeCounts> countCascadeOfYears(QSet<QString> schoolYears) override;
    QCoro::Task<CascadeCounts> countCascadeOfYears(WriteScope& scope, QSet<QString> schoolYears) override;
    QCoro::Task<void> clearLessonsInRange(WriteScope& scope, DaySpan span) override;
    QCoro::Task<void> deleteClassesOfYears(WriteScope& scope, QSet<QString> schoolYears) override;

private:
    std::shared_ptr<IClassRepository> m_classes;
    std::shared_ptr<IUntisLessonRangePort> m_lessons;
};

}  // namespace sorvantik
