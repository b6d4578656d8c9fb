#pragma once

#include "packages/class_register/grades/grade_entity.h"
#include "packages/core/grading/decimal.h"

#include <QString>

#include <optional>

namespace sorvantik {

// One pupil's visit of an assessment as the quick assessment grading knows it when it moves on.
struct AssessmentVisit
{
    // The stored grade of that pupil and assessment, if any.
    std::optional<GradeEntity> existing;
    // Trimmed by the caller.
    QString note;
    std::optional<QString> pickedLabel;
    std::optional<Decimal> pickedValue;
    // A grade was picked or cleared during the visit.
    bool touched = false;
};

// The one write a visit turns into.
struct AssessmentGradeWrite
{
    enum class Kind { none, save, remove };
    Kind kind = Kind::none;
    // For a save: the value (none keeps a note without a grade) and the note (none when empty).
    std::optional<Decimal> value;
    std::optional<QString> note;

    friend bool operator==(const AssessmentGradeWrite&, const AssessmentGradeWrite&) = default;
};

// A touched visit writes the pick with the note, or deletes the grade when it was cleared and
// no note is left. An untouched visit writes only a changed note: beside the stored value, or
// as a note-only grade; emptying the note of a note-only grade deletes it. A typed note is
// never dropped.
class AssessmentGradingPolicy
{
public:
    AssessmentGradingPolicy() = delete;

    static AssessmentGradeWrite decide(const AssessmentVisit& visit);
};

}  // namespace sorvantik
