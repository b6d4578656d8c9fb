/*
 * Turns grid faults into a kind, a period number, text and a hash value. The text of a list is
 * built from the text of its faults, and that of a row fault from kindOf and periodOf.
 */
#include "packages/timetable/timegrid/timegrid_fault.h"

#include <QHashFunctions>
#include <QStringList>

#include <array>

namespace sorvantik {

TimegridRowFaultKind kindOf(const TimegridRowFault& fault) noexcept
{
    // The cast holds only while alternatives and enumerators stand in the same order:
    // TimegridRowIncomplete has index 2, as has rowIncomplete.
    return static_cast<TimegridRowFaultKind>(fault.index());
}

int periodOf(const TimegridRowFault& fault) noexcept
{
    return std::visit([](const auto& each) { return each.period; }, fault);
}

QString kindName(TimegridRowFaultKind kind)
{
    // Indexed by the enum value, so a new kind needs its name at the same position.
    static constexpr std::array<const char16_t*, 6> kNames{
        u"TimegridRowNotPositive",   u"TimegridRowBeyondDay",     u"TimegridRowIncomplete",
        u"TimegridStartsAtMidnight", u"TimegridEndNotAfterStart", u"TimegridOverlapsPrevious",
    };
    return QString::fromUtf16(kNames[static_cast<std::size_t>(kind)]);
}

QString toString(const TimegridRowFault& fault)
{
    return kindName(kindOf(fault)) + u'(' + QString::number(periodOf(fault)) + u')';
}

QString toString(const TimegridFault& fault)
{
    if (const auto* row = std::get_if<TimegridRowFault>(&fault)) {
        return toString(*row);
    }
    return QStringLiteral("TimegridEmpty");
}

QString toString(const QList<TimegridFault>& faults)
{
    QStringList texts;
    for (const TimegridFault& fault : faults) {
        texts.append(toString(fault));
    }
    return u'[' + texts.join(QStringLiteral(", ")) + u']';
}

size_t qHash(const TimegridRowFault& fault, size_t seed) noexcept
{
    return qHashMulti(seed, static_cast<int>(fault.index()), periodOf(fault));
}

size_t qHash(const TimegridFault& fault, size_t seed) noexcept
{
    if (const auto* row = std::get_if<TimegridRowFault>(&fault)) {
        return qHash(*row, seed);
    }
    // The :: is needed because the qHash overloads of this namespace hide Qt's overload for int.
    return ::qHash(-1, seed);
}

}  // namespace sorvantik
