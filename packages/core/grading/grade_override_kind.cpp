/*
 * Ties each kind of final grade to its wire text and its enumerator name through one table, which
 * serves both directions, and supplies the German label from a separate switch.
 */
#include "packages/core/grading/grade_override_kind.h"

#include "packages/core/text/wire_enum.h"

namespace sorvantik {

namespace {

constexpr std::array<WireEntry<GradeOverrideKind>, 3> kGradeOverrideKindTable{{
    {GradeOverrideKind::oral, u"oral", u"oral"},
    {GradeOverrideKind::participation, u"participation", u"participation"},
    {GradeOverrideKind::total, u"total", u"total"},
}};

}  // namespace

QString toWire(GradeOverrideKind kind)
{
    return QString::fromUtf16(enumEntry(kGradeOverrideKindTable, kind).wire);
}

template<>
std::optional<GradeOverrideKind> tryFromWire<GradeOverrideKind>(const QString& text)
{
    return enumFromWire(kGradeOverrideKindTable, text);
}

QString label(GradeOverrideKind kind)
{
    // Without a default branch, compilers that check enum switches can report a newly added kind
    // here. The null string below is reached only by a value outside the three enumerators.
    switch (kind) {
    case GradeOverrideKind::oral:
        return QStringLiteral("Mündliche Endnote");
    case GradeOverrideKind::participation:
        return QStringLiteral("Mitarbeitsnote");
    case GradeOverrideKind::total:
        return QStringLiteral("Gesamtnote");
    }
    return {};
}

QString toString(GradeOverrideKind kind)
{
    return enumText(kGradeOverrideKindTable, u"GradeOverrideKind", kind);
}

}  // namespace sorvantik
