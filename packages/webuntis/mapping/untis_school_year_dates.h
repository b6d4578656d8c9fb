#pragma once

#include "packages/core/time/day_span.h"

#include <QtGlobal>

#include <optional>

namespace sorvantik {

// A school year as WebUntis has it.
struct UntisSchoolYearDates
{
    DaySpan span;
    std::optional<qint64> schoolyearId;

    friend bool operator==(const UntisSchoolYearDates&, const UntisSchoolYearDates&) = default;
};

}  // namespace sorvantik
