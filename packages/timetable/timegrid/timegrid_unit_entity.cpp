/*
 * Hashes a unit over its four fields; units that differ only in updatedAt usually hash apart.
 */
#include "packages/timetable/timegrid/timegrid_unit_entity.h"

#include <QHashFunctions>

namespace sorvantik {

size_t qHash(const TimegridUnitEntity& unit, size_t seed) noexcept
{
    return qHashMulti(seed, unit.period, unit.start.minutes(), unit.end.minutes(), unit.updatedAt.epochMicros());
}

}  // namespace sorvantik
