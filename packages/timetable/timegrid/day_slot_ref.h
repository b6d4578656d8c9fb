#pragma once

#include <QString>

#include <variant>

namespace sorvantik {

// A run of count consecutive periods from first.
struct LessonSpanRef
{
    int first = 1;
    int count = 1;

    friend bool operator==(const LessonSpanRef&, const LessonSpanRef&) = default;
};

// The break after period.
struct BreakAfterRef
{
    int period = 1;

    friend bool operator==(const BreakAfterRef&, const BreakAfterRef&) = default;
};

// Where a clock time or a span of clock times lies within the day.
using DaySlotRef = std::variant<LessonSpanRef, BreakAfterRef>;

// "LessonSpanRef(1.+2)", "BreakAfterRef(nach 1.)"
QString toString(const DaySlotRef& ref);

}  // namespace sorvantik
