/*
 * Supplies the texts of grid cells and decides what activating a lesson tile does.
 * lessonTapOutcome tries the outcomes in a fixed order: a linked class first, then an imported
 * course that can be linked, then the hint. It only returns the choice as a value and leaves
 * acting on it to the caller.
 */
#include "app/features/timetable/presentation/week_grid/grid_cells.h"

#include "app/features/timetable/presentation/week_grid/timetable_layout_helper.h"
#include "packages/timetable/timegrid/day_slots.h"

namespace sorvantik {

std::optional<LessonSlot> slotFor(const TimegridUnitList& units, int period)
{
    return DaySlots::cached(units).slotFor(period);
}

QString slotTimeLabel(const LessonSlot& slot, const QString& separator)
{
    return slot.start.toString() + separator + slot.end.toString();
}

QString weekdayName(int weekday)
{
    switch (weekday) {
    case 1:
        return QStringLiteral("Montag");
    case 2:
        return QStringLiteral("Dienstag");
    case 3:
        return QStringLiteral("Mittwoch");
    case 4:
        return QStringLiteral("Donnerstag");
    case 5:
        return QStringLiteral("Freitag");
    default:
        return QString();
    }
}

QString freeSlotLabel(int weekday, int period)
{
    return QStringLiteral("Frei: ") + weekdayName(weekday) + QStringLiteral(", ") + QString::number(period)
           + QStringLiteral(". Stunde, Klasse zuweisen");
}

QString lessonTooltip(const QString& title, const QString& subtitle, const std::optional<QString>& badge)
{
    QString text = title + QLatin1Char('\n') + subtitle;
    if (badge) {
        text += QLatin1Char('\n') + *badge;
    }
    return text;
}

LessonTap lessonTapOutcome(const TimetableLesson& lesson, int day, std::optional<double> offset, double tileHeight,
                           const TimegridUnitList& units)
{
    if (lesson.linkedClassId()) {
        // A tile may span several periods, so the offset picks the one that was hit. It is
        // measured inside the card, hence a tile of 90 pixels counts as 86. A key activation has
        // no offset and takes the lesson's own period.
        const int period = offset ? TimetableLayoutHelper::periodForTapOffset(lesson.periodCount, lesson.period, units,
                                                                              *offset, tileHeight - 4)
                                  : lesson.period;
        return LessonActionCall{*lesson.schoolClass, period, day, lesson.schedule};
    }
    // Linking needs both ids, and an id of 0 counts as missing just like an absent one.
    if (lesson.source == LessonSource::untis && lesson.untisClassId.value_or(0) != 0
        && lesson.untisSubjectId.value_or(0) != 0) {
        return LinkUntisCourse{};
    }
    return ShowImportHint{};
}

}  // namespace sorvantik
