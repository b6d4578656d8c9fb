/*
 * Plain value bundle that carries the six lists of one read from the reader that fills them to the
 * sheet builder's configuration, which moves them out; the lists are tied together only by the ids
 * inside their entities.
 */
#pragma once

#include "packages/class_register/grades/assessment_entity.h"
#include "packages/class_register/grades/grade_entity.h"
#include "packages/class_register/grades/overrides/grade_override_entity.h"
#include "packages/class_register/students/daily_student_status_entity.h"
#include "packages/class_register/students/student_entity.h"
#include "packages/class_register/students/student_event_entity.h"

#include <QList>

namespace sorvantik {

// What a class's workbook is made of, as stored at one moment.
struct ClassExportData
{
    QList<StudentEntity> students;
    QList<GradeEntity> grades;
    QList<GradeOverrideEntity> overrides;
    QList<AssessmentEntity> assessments;
    QList<DailyStudentStatusEntity> statuses;
    QList<StudentEventEntity> events;
};

}  // namespace sorvantik
