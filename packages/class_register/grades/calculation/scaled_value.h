#pragma once

#include "packages/core/grading/decimal.h"
#include "packages/core/text/decimal_separator.h"
#include "packages/core/grading/grading_system.h"

#include <QString>

namespace sorvantik {

// A value together with the scale it is expressed in.
struct ScaledValue
{
    Decimal value;
    GradingSystemPtr system;

    // Numeric scales with one decimal (or their whole number and unit), symbol scales the
    // nearest symbol.
    QString label(DecimalSeparator separator) const;

    friend bool operator==(const ScaledValue& a, const ScaledValue& b)
    {
        return a.value == b.value && *a.system == *b.system;
    }
};

}  // namespace sorvantik
