/*
 * Keeps the absence types in a single array and hands out references into it, so callers share the
 * same constants. The named accessors, all() and fromId() read that array, and its order is part
 * of their contract.
 */
#include "packages/class_register/students/absence_registry.h"

#include "packages/core/app_error.h"

#include <array>

namespace sorvantik {

namespace {

const std::array<AbsenceType, 3>& types()
{
    // Built on the first call and kept until the program ends, so the returned references and the
    // span stay valid.
    static const std::array<AbsenceType, 3> all{
        AbsenceType(QStringLiteral("U"), QStringLiteral("U"), QStringLiteral("Unentschuldigt"), false),
        AbsenceType(QStringLiteral("E"), QStringLiteral("E"), QStringLiteral("Entschuldigt"), true),
        AbsenceType(QStringLiteral("V"), QStringLiteral("V"), QStringLiteral("Verspätet"), false),
    };
    return all;
}

}  // namespace

const AbsenceType& AbsenceRegistry::unexcused()
{
    // The index depends on the order in types(); reordering the array there would silently swap
    // the named types.
    return types()[0];
}

const AbsenceType& AbsenceRegistry::excused()
{
    return types()[1];
}

const AbsenceType& AbsenceRegistry::late()
{
    return types()[2];
}

std::span<const AbsenceType> AbsenceRegistry::all()
{
    return types();
}

const AbsenceType& AbsenceRegistry::fromId(const QString& id)
{
    for (const AbsenceType& type : types()) {
        if (type.id() == id) {
            return type;
        }
    }
    throw FormatException(QStringLiteral("Unbekannter AbsenceType: ") + id);
}

}  // namespace sorvantik
