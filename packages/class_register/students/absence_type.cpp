/*
 * Constructs an absence type from its parts and hashes it.
 */
#include "packages/class_register/students/absence_type.h"

#include <QHashFunctions>

#include <utility>

namespace sorvantik {

AbsenceType::AbsenceType(QString id, QString shortName, QString label, bool excused)
    : m_id(std::move(id))
    , m_shortName(std::move(shortName))
    , m_label(std::move(label))
    , m_excused(excused)
{
}

size_t qHash(const AbsenceType& type, size_t seed)
{
    // Only the code is hashed because operator== compares only the code; adding the label would
    // give equal types different hashes.
    return qHash(type.id(), seed);
}

}  // namespace sorvantik
