/*
 * Maps assessment types to their stored ids and back, and to label and toString texts; all but the
 * labels come from one table.
 */
#include "packages/class_register/grades/assessment_type.h"

#include "packages/core/app_error.h"

namespace sorvantik {

namespace {

// One row per enumerator. Changing a stored id here would make rows already saved under the old
// one fail in fromWire.
constexpr std::array<WireEntry<AssessmentType>, 2> kTable{{
    {AssessmentType::written, u"written", u"written"},
    {AssessmentType::oral, u"oral", u"oral"},
}};

}  // namespace

QString toWire(AssessmentType type)
{
    return QString::fromUtf16(enumEntry(kTable, type).wire);
}

template<>
AssessmentType fromWire<AssessmentType>(const QString& text)
{
    if (const auto type = enumFromWire(kTable, text)) {
        return *type;
    }
    throw FormatException(QStringLiteral("Unbekannter AssessmentType: ") + text, text);
}

// Every value but written gets the oral label, so a further type needs a branch here as well as a
// table row.
QString label(AssessmentType type)
{
    // A no-break space keeps "z. B." together.
    return type == AssessmentType::written ? QStringLiteral("Schriftlich")
                                           : QStringLiteral(u"Mündlich (z.\u00a0B. Referat)");
}

QString toString(AssessmentType type)
{
    return enumText(kTable, u"AssessmentType", type);
}

}  // namespace sorvantik
