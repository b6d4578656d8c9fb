#pragma once

#include "packages/class_register/grades/assessment_type.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/grading/decimal.h"
#include "packages/core/time/instant.h"

#include <QString>

namespace sorvantik {

// A written or oral assessment of a class; its grades are the students' grades in it.
struct AssessmentEntity
{
    QString id;
    QString classId;
    AssessmentType type = AssessmentType::written;
    QString name;
    CalendarDay date = CalendarDay::fromEpochDays(0);
    // Set when the assessment is entered and kept as entered, also when the semester boundary
    // later moves.
    int semester = 1;
    // 0.1 to 10.0.
    Decimal weight = Decimal(1);
    Instant updatedAt;

    friend bool operator==(const AssessmentEntity&, const AssessmentEntity&) = default;
};

}  // namespace sorvantik
