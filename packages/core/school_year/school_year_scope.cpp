/*
 * Writes scopes and their days as text; the time part is a fixed suffix, since no time of day is
 * involved.
 */
#include "packages/core/school_year/school_year_scope.h"

namespace sorvantik {

QString SchoolYearScope::toString() const
{
    return QStringLiteral("SchoolYearScope(") + label + QStringLiteral(", ") + dayText(from) + QStringLiteral(" … ")
           + dayText(until) + u')';
}

QString SchoolYearScope::dayText(CalendarDay day)
{
    return day.toIso() + QStringLiteral(" 00:00:00.000Z");
}

}  // namespace sorvantik
