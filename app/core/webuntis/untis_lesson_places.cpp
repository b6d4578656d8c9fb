/*
 * Places a class's imported lessons in a weekday's slots, leaving out those that fit none. The
 * stream version runs the same function on each list the lesson store emits.
 */
#include "app/core/webuntis/untis_lesson_places.h"

#include "packages/webuntis/mapping/untis_placement.h"

namespace sorvantik {

QList<ImportedLessonPlace> placesOf(const QList<UntisLessonEntity>& lessons, const DaySlots& slots)
{
    QList<ImportedLessonPlace> places;
    for (const UntisLessonEntity& lesson : lessons) {
        if (!lesson.timeSpan) {
            continue;
        }
        const UntisPlacement placement = UntisPlacement::of(*lesson.timeSpan, lesson.lsType, slots);
        if (const auto* placed = std::get_if<PlacedInSlot>(&placement.place)) {
            places.append(ImportedLessonPlace{lesson.date, placed->period, placed->count});
        }
    }
    return places;
}

Stream<QList<ImportedLessonPlace>> UntisLessonPlaces::watchPlacesOfClass(QString classId, DaySpan span, DaySlots slots)
{
    // The slots move into the callback because it runs after this call has returned, once for each
    // emission.
    return m_lessons->watchLessonsOfClass(std::move(classId), span)
        .map([slots = std::move(slots)](const QList<UntisLessonEntity>& lessons) { return placesOf(lessons, slots); });
}

}  // namespace sorvantik
