/*
 * Renders a slot as text and hashes its period with the minute values of its start and end.
 */
#include "packages/timetable/timegrid/timegrid_slot.h"

#include <QHashFunctions>

namespace sorvantik {

QString TimegridSlot::toString() const
{
    return QString::number(period) + QStringLiteral(". ") + start.toString() + u'–' + end.toString();
}

size_t qHash(const TimegridSlot& slot, size_t seed) noexcept
{
    return qHashMulti(seed, slot.period, slot.start.minutes(), slot.end.minutes());
}

}  // namespace sorvantik
