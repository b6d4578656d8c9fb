#pragma once

#include "packages/class_register/grades/grade_entity.h"
#include "packages/class_register/students/daily_student_status_entity.h"
#include "packages/class_register/students/student_event_ui_model.h"

#include <QList>

#include <optional>

namespace sorvantik {

// What one pupil has on one date: the day's participation grades (grades of no assessment), its
// markers and its status.
struct StudentDailyData
{
    QList<GradeEntity> grades;
    QList<StudentEventUIModel> events;
    std::optional<DailyStudentStatusEntity> status;

    friend bool operator==(const StudentDailyData&, const StudentDailyData&) = default;
};

}  // namespace sorvantik
