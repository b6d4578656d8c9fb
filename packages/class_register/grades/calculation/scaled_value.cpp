/*
 * Formats a value in its own scale; system must not be null.
 */
#include "packages/class_register/grades/calculation/scaled_value.h"

namespace sorvantik {

QString ScaledValue::label(DecimalSeparator separator) const
{
    return system->formatValue(separator, value, 1);
}

}  // namespace sorvantik
