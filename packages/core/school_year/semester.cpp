/*
 * Checks the number on construction, so no Semester can be built from anything but 1 or 2.
 */
#include "packages/core/school_year/semester.h"

#include "packages/core/app_error.h"

namespace sorvantik {

Semester::Semester(int value)
    : m_value(value)
{
    if (value != 1 && value != 2) {
        throw FormatException(QStringLiteral("Semester muss 1 oder 2 sein, war: %1").arg(value));
    }
}

}  // namespace sorvantik
