/*
 * Answers whether anything was imported by asking the repository about the full database date
 * range.
 */
#include "packages/webuntis/untis_lesson_service.h"

#include "packages/core/app_constants.h"

namespace sorvantik {

QCoro::Task<bool> UntisLessonService::hasAnyImportedLessons()
{
    return m_lessons->hasLessonsInRange(DaySpan(AppConstants::minDbDate(), AppConstants::maxDbDate()));
}

}  // namespace sorvantik
