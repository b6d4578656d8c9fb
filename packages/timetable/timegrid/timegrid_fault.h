#pragma once

#include <QList>
#include <QString>

#include <variant>

namespace sorvantik {

// The six ways a grid row can be wrong, in the order the row check tests them.
enum class TimegridRowFaultKind {
    rowNotPositive,
    rowBeyondDay,
    rowIncomplete,
    startsAtMidnight,
    endNotAfterStart,
    overlapsPrevious,
};

// A row fault of one kind; period is the row's 1-based number.
template<TimegridRowFaultKind K>
struct TimegridRowFaultOf
{
    static constexpr TimegridRowFaultKind kind = K;
    int period = 0;

    friend bool operator==(const TimegridRowFaultOf&, const TimegridRowFaultOf&) = default;
};

using TimegridRowNotPositive = TimegridRowFaultOf<TimegridRowFaultKind::rowNotPositive>;
using TimegridRowBeyondDay = TimegridRowFaultOf<TimegridRowFaultKind::rowBeyondDay>;
using TimegridRowIncomplete = TimegridRowFaultOf<TimegridRowFaultKind::rowIncomplete>;
using TimegridStartsAtMidnight = TimegridRowFaultOf<TimegridRowFaultKind::startsAtMidnight>;
using TimegridEndNotAfterStart = TimegridRowFaultOf<TimegridRowFaultKind::endNotAfterStart>;
using TimegridOverlapsPrevious = TimegridRowFaultOf<TimegridRowFaultKind::overlapsPrevious>;

// The alternatives stand in the order of TimegridRowFaultKind.
using TimegridRowFault = std::variant<TimegridRowNotPositive, TimegridRowBeyondDay, TimegridRowIncomplete,
                                      TimegridStartsAtMidnight, TimegridEndNotAfterStart, TimegridOverlapsPrevious>;

// The grid has no row at all.
struct TimegridEmpty
{
    friend bool operator==(const TimegridEmpty&, const TimegridEmpty&) = default;
};

using TimegridFault = std::variant<TimegridEmpty, TimegridRowFault>;

TimegridRowFaultKind kindOf(const TimegridRowFault& fault) noexcept;
int periodOf(const TimegridRowFault& fault) noexcept;
// "TimegridRowNotPositive", "TimegridOverlapsPrevious", …
QString kindName(TimegridRowFaultKind kind);
// The kind's name and the period: "TimegridRowIncomplete(2)".
QString toString(const TimegridRowFault& fault);
// "TimegridEmpty" or the row fault's text.
QString toString(const TimegridFault& fault);
// "[TimegridEmpty]", "[TimegridRowIncomplete(2), …]"
QString toString(const QList<TimegridFault>& faults);

size_t qHash(const TimegridRowFault& fault, size_t seed = 0) noexcept;
size_t qHash(const TimegridFault& fault, size_t seed = 0) noexcept;

}  // namespace sorvantik
