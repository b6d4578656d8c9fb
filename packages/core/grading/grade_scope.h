#pragma once

#include "packages/core/text/wire_enum.h"

#include <QString>

#include <optional>

namespace sorvantik {

// The period a grade override applies to; the index is the enumerator's value.
enum class GradeScope { semester1, semester2, year };

// "semester_1", "semester_2", "year"
QString toWire(GradeScope scope);
// Exact match only ("semester1" is none).
template<>
std::optional<GradeScope> tryFromWire<GradeScope>(const QString& text);
// "GradeScope.semester1"
QString toString(GradeScope scope);

}  // namespace sorvantik
