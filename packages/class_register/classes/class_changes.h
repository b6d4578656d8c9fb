#pragma once

#include "packages/core/field_patch.h"

#include <QString>

#include <optional>

namespace sorvantik {

// The values of a new class; the repository gives it its id, the default weights and the
// default room.
struct ClassDraft
{
    QString name;
    std::optional<QString> subject;
    QString schoolYear;
    QString examGradingSystem;
    QString participationSystem;
    std::optional<int> color;
};

// A partial update of a class. Absent values and KeepField leave the field as it is; grading
// systems are given by id.
struct ClassUpdate
{
    std::optional<QString> name;
    FieldPatch<QString> subject;
    std::optional<QString> schoolYear;
    std::optional<int> semester1OralWeight;
    std::optional<int> semester2OralWeight;
    std::optional<int> semester1Weight;
    std::optional<QString> examGradingSystem;
    std::optional<QString> participationSystem;
    FieldPatch<int> color;
};

}  // namespace sorvantik
