#pragma once

#include "packages/core/grading/decimal.h"

#include <QString>

namespace sorvantik {

// One selectable grade of a scale: what the menu shows and the value stored.
struct GradeOption
{
    QString label;
    Decimal value;

    QString toString() const;

    friend bool operator==(const GradeOption&, const GradeOption&) = default;
};

size_t qHash(const GradeOption& option, size_t seed = 0) noexcept;

}  // namespace sorvantik
