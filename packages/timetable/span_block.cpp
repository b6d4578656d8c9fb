/*
 * Reads the period, a text and a hash from either kind of block, with the variant's active type
 * deciding the wording.
 */
#include "packages/timetable/span_block.h"

#include <QHashFunctions>

namespace sorvantik {

namespace {

QString kindName(const SpanBlock& block)
{
    return std::holds_alternative<DayEnds>(block) ? QStringLiteral("DayEnds") : QStringLiteral("CollidesWith");
}

}  // namespace

int periodOf(const SpanBlock& block) noexcept
{
    // One generic lambda serves both alternatives, so a further one would need a period member
    // too.
    return std::visit([](const auto& each) { return each.period; }, block);
}

QString toString(const SpanBlock& block)
{
    const QString period = QString::number(periodOf(block));
    if (std::holds_alternative<DayEnds>(block)) {
        return QStringLiteral("DayEnds(nach ") + period + QStringLiteral(".)");
    }
    return QStringLiteral("CollidesWith(") + period + QStringLiteral(".)");
}

// The kind is hashed as well, because blocks of different kinds with equal periods are unequal.
size_t qHash(const SpanBlock& block, size_t seed) noexcept
{
    return qHashMulti(seed, kindName(block), periodOf(block));
}

}  // namespace sorvantik
