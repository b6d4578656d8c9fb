/*
 * Formats a slot reference as text, testing for a lesson span first and treating the rest as a
 * break.
 */
#include "packages/timetable/timegrid/day_slot_ref.h"

namespace sorvantik {

QString toString(const DaySlotRef& ref)
{
    if (const auto* span = std::get_if<LessonSpanRef>(&ref)) {
        // The second number is the count: 3.+2 covers periods 3 and 4.
        return QStringLiteral("LessonSpanRef(") + QString::number(span->first) + QStringLiteral(".+")
               + QString::number(span->count) + u')';
    }
    return QStringLiteral("BreakAfterRef(nach ") + QString::number(std::get<BreakAfterRef>(ref).period)
           + QStringLiteral(".)");
}

}  // namespace sorvantik
