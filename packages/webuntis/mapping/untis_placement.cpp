/*
 * Decides where a lesson's time span lies in the day's grid. DaySlots finds the run of periods or
 * the break, and the lesson type decides which of the two is accepted.
 */
#include "packages/webuntis/mapping/untis_placement.h"

namespace sorvantik {

UntisPlacement UntisPlacement::of(const ClockSpan& span, const std::optional<QString>& lessonType,
                                  const DaySlots& daySlots)
{
    const bool supervision = lessonType == QStringLiteral("bs");
    const std::optional<DaySlotRef> found = daySlots.locate(span.start(), span.end());
    if (found) {
        // A supervision that matches a run of periods, or a lesson that matches a break, ends up
        // off the grid.
        if (const auto* run = std::get_if<LessonSpanRef>(&*found); run && !supervision) {
            return UntisPlacement{PlacedInSlot{run->first, run->count}};
        }
        if (const auto* pause = std::get_if<BreakAfterRef>(&*found); pause && supervision) {
            // The break after period 3 is filed under period 3 with count 1.
            return UntisPlacement{PlacedInSlot{pause->period, 1}};
        }
    }
    return UntisPlacement{PlacedOffGrid{}};
}

QString UntisPlacement::toString() const
{
    if (const auto* slot = std::get_if<PlacedInSlot>(&place)) {
        return QStringLiteral("PlacedInSlot(") + QString::number(slot->period) + QStringLiteral(".+")
               + QString::number(slot->count) + u')';
    }
    return QStringLiteral("PlacedOffGrid");
}

}  // namespace sorvantik
