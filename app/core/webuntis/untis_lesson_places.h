#pragma once

#include "packages/timetable/i_imported_lesson_places.h"
#include "packages/webuntis/ports/i_untis_lesson_repository.h"
#include "packages/webuntis/untis_lesson_entity.h"

#include <memory>

namespace sorvantik {

// The places of a class's imported lessons in a weekday's slots, as the week places them: lessons
// without times or off the grid have none.
QList<ImportedLessonPlace> placesOf(const QList<UntisLessonEntity>& lessons, const DaySlots& slots);

// IImportedLessonPlaces over the imported-lesson store.
class UntisLessonPlaces final : public IImportedLessonPlaces
{
public:
    explicit UntisLessonPlaces(std::shared_ptr<IUntisLessonRepository> lessons)
        : m_lessons(std::move(lessons))
    {
    }

    Stream<QList<ImportedLessonPlace>> watchPlacesOfClass(QString classId, DaySpan span, DaySlots slots) override;

private:
    std::shared_ptr<IUntisLessonRepository> m_lessons;
};

}  // namespace sorvantik
