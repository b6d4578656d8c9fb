/*
 * Builds the day-pair key of a holiday and a hash over the same fields that its equality compares.
 */
#include "packages/holidays/holiday_entity.h"

#include <QHashFunctions>

namespace sorvantik {

QString holidayKey(CalendarDay start, CalendarDay end)
{
    return start.toIso() + QLatin1Char('|') + end.toIso();
}

QString HolidayEntity::key() const
{
    return holidayKey(span.start(), span.end());
}

size_t qHash(const HolidayEntity& holiday, size_t seed) noexcept
{
    // A missing type hashes as 0 and a present one as its number plus 1, so the enumerator with
    // value 0 stays distinct from no type.
    return qHashMulti(seed, holiday.id, holiday.name, holiday.span.start().epochDays(), holiday.span.end().epochDays(),
                      holiday.schoolYear, int(holiday.source), holiday.type ? int(*holiday.type) + 1 : 0,
                      holiday.updatedAt.epochMicros());
}

}  // namespace sorvantik
