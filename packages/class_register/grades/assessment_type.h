#pragma once

#include "packages/core/text/wire_enum.h"

#include <QString>

namespace sorvantik {

// Whether an assessment counts towards the written or the oral average.
enum class AssessmentType { written, oral };

// "written", "oral": the id stored in the assessments table.
QString toWire(AssessmentType type);
// Throws FormatException "Unbekannter AssessmentType: " + text for any other text.
template<>
AssessmentType fromWire<AssessmentType>(const QString& text);
// "Schriftlich", "Mündlich (z. B. Referat)"
QString label(AssessmentType type);
// "AssessmentType.written"
QString toString(AssessmentType type);

}  // namespace sorvantik
