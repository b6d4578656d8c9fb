#pragma once

#include "packages/class_register/classes/class_changes.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/grades/grade_entity.h"

#include <QList>

namespace sorvantik {

// Whether the update moves the exam or the participation system away from the class's own.
bool gradingSystemChangeRequested(const SchoolClassEntity& schoolClass, const ClassUpdate& update);
// The grades that carry a value: once a class has one, a change of its grading system needs the
// teacher's informed confirmation (the edit dialog asks, the service refuses without it).
int valuedGradeCount(const QList<GradeEntity>& grades);

}  // namespace sorvantik
