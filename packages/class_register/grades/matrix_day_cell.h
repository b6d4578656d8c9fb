#pragma once

#include "packages/class_register/grades/grade_entity.h"
#include "packages/class_register/students/absence_type.h"

#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

// What one day cell of a student's matrix row shows.
struct MatrixDayCell
{
    // The absence letter or the participation grade's label; empty when the day holds neither, so
    // that an empty day never reads as the grade "-" of a symbol scale.
    QString label;
    // The day has a daily participation entry.
    bool hasParticipation = false;
    // Only when the student is absent ("U" or "E").
    std::optional<AbsenceType> absence;
    bool isLate = false;
    // Markers count only on a day the student is not absent.
    bool homeworkMissing = false;
    bool materialMissing = false;
    bool hasNote = false;
    QList<GradeEntity> dailyGrades;

    friend bool operator==(const MatrixDayCell&, const MatrixDayCell&) = default;
};

}  // namespace sorvantik
