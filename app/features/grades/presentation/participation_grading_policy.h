#pragma once

#include "packages/class_register/grades/grade_entity.h"
#include "packages/class_register/grades/participation_action.h"
#include "packages/core/grading/decimal.h"

#include <QString>

#include <optional>

namespace sorvantik {

// What a visit of one student's day did to the participation grade, as the views know it when
// they save the visit.
struct ParticipationVisit
{
    // The stored participation grade of that student and day, if any.
    std::optional<GradeEntity> existing;
    // Trimmed by the caller.
    QString note;
    std::optional<QString> pickedLabel;
    std::optional<Decimal> pickedValue;
    // A grade was picked or cleared during the visit.
    bool touched = false;
};

// Which single participation write a visit turns into: a touched visit always writes (the pick
// with the current note, or a deletion when the grade was cleared and no note is left); an
// untouched one writes only a changed note and never touches the stored value.
class ParticipationGradingPolicy
{
public:
    ParticipationGradingPolicy() = delete;

    static ParticipationAction decide(const ParticipationVisit& visit);
};

}  // namespace sorvantik
