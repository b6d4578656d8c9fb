#pragma once

#include "packages/class_register/students/absence_type.h"

#include <QString>

#include <span>

namespace sorvantik {

// The fixed absence types. Only U and E are absences; V marks a pupil who came late.
class AbsenceRegistry
{
public:
    static const AbsenceType& unexcused();
    static const AbsenceType& excused();
    static const AbsenceType& late();

    // U, E, V in this order.
    static std::span<const AbsenceType> all();

    // Exact, case-sensitive match of the stored code; anything else is a FormatException.
    static const AbsenceType& fromId(const QString& id);
};

}  // namespace sorvantik
