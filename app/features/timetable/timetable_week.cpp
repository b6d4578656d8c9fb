/*
 * Gives the enum its text form and hashes the week's value types. The hashes take in each field
 * that the defaulted comparisons use, so equal values hash alike; a new field belongs in the hash
 * too.
 */
#include "app/features/timetable/timetable_week.h"

#include "app/features/timetable/optional_hash.h"

namespace sorvantik {

QString toString(DayBlock block)
{
    switch (block) {
    case DayBlock::none:
        return QStringLiteral("DayBlock.none");
    case DayBlock::holiday:
        return QStringLiteral("DayBlock.holiday");
    case DayBlock::outsideTeachingWindow:
        return QStringLiteral("DayBlock.outsideTeachingWindow");
    case DayBlock::otherSchoolYear:
        return QStringLiteral("DayBlock.otherSchoolYear");
    }
    // Reached only by a value outside the enumerators, which gives a null string.
    return {};
}

size_t qHash(const TimetableDayData& day, size_t seed)
{
    // The optional label goes through optionalHash and the lists through qHashRange, so the order
    // of lessons counts, as it does in the comparison.
    return qHashMulti(seed, day.weekday, int(day.block), optionalHash(day.otherYearLabel),
                      qHashRange(day.lessons.begin(), day.lessons.end()),
                      qHashRange(day.dayEntries.begin(), day.dayEntries.end()));
}

size_t qHash(const TimetableWeek& week, size_t seed)
{
    return qHashMulti(seed, week.monday.epochDays(), week.weekPeriods, week.isRefreshing, week.offGridOwnCount,
                      week.untimedImportCount, qHashRange(week.dayPeriods.begin(), week.dayPeriods.end()),
                      qHashRange(week.daySlots.begin(), week.daySlots.end()),
                      qHashRange(week.days.begin(), week.days.end()));
}

}  // namespace sorvantik
