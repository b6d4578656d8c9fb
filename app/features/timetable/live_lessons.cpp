/*
 * Hashes the same fields that equality compares, with both lists hashed in their order.
 */
#include "app/features/timetable/live_lessons.h"

namespace sorvantik {

size_t qHash(const LiveLessons& live, size_t seed)
{
    return qHashMulti(seed, live.untimedCount, qHashRange(live.lessons.begin(), live.lessons.end()),
                      qHashRange(live.dayEntries.begin(), live.dayEntries.end()));
}

}  // namespace sorvantik
