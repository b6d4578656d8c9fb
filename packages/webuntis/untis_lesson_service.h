/*
 * Gives readers of imported lessons a query interface and forwards each call to the lesson
 * repository. It caches nothing, so answers and streams come straight from there.
 */
#pragma once

#include "packages/webuntis/ports/i_untis_lesson_queries.h"
#include "packages/webuntis/ports/i_untis_lesson_repository.h"

#include <memory>

namespace sorvantik {

class UntisLessonService final : public IUntisLessonQueries
{
public:
    explicit UntisLessonService(std::shared_ptr<IUntisLessonRepository> lessons)
        : m_lessons(std::move(lessons))
    {
    }

    Stream<QList<UntisLessonEntity>> watchLessonsInRange(DaySpan span, SchoolYearScope scope) override
    {
        return m_lessons->watchLessonsInRange(span, std::move(scope));
    }
    Stream<QList<CalendarDay>> watchDistinctLessonDatesForClass(QString classId, DaySpan span) override
    {
        return m_lessons->watchDistinctLessonDatesForClass(std::move(classId), span);
    }
    // Any lesson within the database's whole date range.
    QCoro::Task<bool> hasAnyImportedLessons() override;

private:
    // Shared with the other users of the repository; the forwarding methods dereference it
    // unchecked, so it must not be null.
    std::shared_ptr<IUntisLessonRepository> m_lessons;
};

}  // namespace sorvantik
