#pragma once

#include "app/core/providers/i_untis_lesson_range_port.h"
#include "app/core/webuntis/untis_lesson_mapper.h"
#include "app/core/webuntis/untis_week_reader.h"
#include "packages/webuntis/ports/i_untis_lesson_repository.h"

#include <memory>

namespace sorvantik {

class AppDatabase;
class SqlExecutor;

// The imported lessons in untis_lessons, read through mapped_untis_lessons_view (one row per
// linked class). Every statement binds its values.
class UntisLessonRepositoryImpl final : public IUntisLessonRepository, public IUntisLessonRangePort
{
public:
    UntisLessonRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<DataEncryptionService> encryption);

    QCoro::Task<void> syncLessonsTransact(QList<UntisLessonEntity> upserts, QStringList deleteIds) override;
    QCoro::Task<QList<UntisLessonEntity>> getLessonsInRange(DaySpan span) override;
    // Decodes each (lesson, class) row once while it stays unchanged; an unchanged row is taken from
    // the cache on the worker, its texts never built.
    Stream<QList<UntisLessonEntity>> watchLessonsInRange(DaySpan span, SchoolYearScope scope) override;
    // Through the same decode cache as the week.
    Stream<QList<UntisLessonEntity>> watchLessonsOfClass(QString classId, DaySpan span) override;
    Stream<QList<CalendarDay>> watchDistinctLessonDatesForClass(QString classId, DaySpan span) override;
    QCoro::Task<QList<UntisLessonEntity>> getDistinctImportableClasses(DaySpan span) override;
    QCoro::Task<bool> hasLessonsInRange(DaySpan span) override;
    QCoro::Task<int> countLessonsInRange(DaySpan span) override;
    QCoro::Task<int> countLessonsInRange(WriteScope& scope, DaySpan span) override;
    QCoro::Task<void> clearLessonsInRange(DaySpan span) override;
    QCoro::Task<void> clearLessonsInRange(WriteScope& scope, DaySpan span) override;

private:
    static QCoro::Task<int> countVia(const SqlExecutor& executor, DaySpan span);
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<UntisLessonMapper> m_mapper;
    // Shared with the watches, which may outlive the repository.
    std::shared_ptr<UntisWeekCache> m_cache = std::make_shared<UntisWeekCache>();
};

}  // namespace sorvantik
