/*
 * Gives lesson and break slots their text form and their hash, with one template hashing both
 * types.
 */
#include "packages/timetable/timegrid/day_slot.h"

#include <QHashFunctions>

namespace sorvantik {

namespace {

// Covers the same fields that equality compares, the inherited times included, so equal slots hash
// alike. A field added to the comparison may stay out of here, but not the reverse.
template<typename Slot>
size_t hashSlot(const Slot& slot, size_t seed) noexcept
{
    return qHashMulti(seed, slot.period, static_cast<int>(slot.origin), slot.start.minutes(), slot.end.minutes());
}

}  // namespace

QString nameOf(SlotOrigin origin)
{
    return origin == SlotOrigin::grid ? QStringLiteral("grid") : QStringLiteral("defaultGrid");
}

QString LessonSlot::toString() const
{
    return QStringLiteral("LessonSlot(") + QString::number(period) + QStringLiteral(". ") + start.toString() + u'–'
           + end.toString() + QStringLiteral(", ") + nameOf(origin) + u')';
}

QString BreakSlot::toString() const
{
    // The origin is left out, so breaks that differ only in origin print the same.
    return QStringLiteral("BreakSlot(nach ") + QString::number(period) + QStringLiteral(". ") + start.toString() + u'–'
           + end.toString() + u')';
}

size_t qHash(const LessonSlot& slot, size_t seed) noexcept
{
    return hashSlot(slot, seed);
}

size_t qHash(const BreakSlot& slot, size_t seed) noexcept
{
    return hashSlot(slot, seed);
}

}  // namespace sorvantik
