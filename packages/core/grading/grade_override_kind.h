#pragma once

#include "packages/core/text/wire_enum.h"

#include <QString>

#include <optional>

namespace sorvantik {

// Which final grade an override replaces; the index is the enumerator's value.
enum class GradeOverrideKind { oral, participation, total };

// "oral", "participation", "total"
QString toWire(GradeOverrideKind kind);
template<>
std::optional<GradeOverrideKind> tryFromWire<GradeOverrideKind>(const QString& text);
// "Mündliche Endnote", "Mitarbeitsnote", "Gesamtnote"
QString label(GradeOverrideKind kind);
// "GradeOverrideKind.oral"
QString toString(GradeOverrideKind kind);

}  // namespace sorvantik
