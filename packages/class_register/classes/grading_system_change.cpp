/*
 * Tells whether a class update would switch a grading system and counts the grades that have a
 * value, which ClassService::updateClass combines to decide if confirmation is required.
 */
#include "packages/class_register/classes/grading_system_change.h"

#include <algorithm>

namespace sorvantik {

bool gradingSystemChangeRequested(const SchoolClassEntity& schoolClass, const ClassUpdate& update)
{
    // An absent id, or one equal to the current id, is no change.
    return (update.examGradingSystem && *update.examGradingSystem != schoolClass.examGradingSystem->id())
           || (update.participationSystem && *update.participationSystem != schoolClass.participationSystem->id());
}

int valuedGradeCount(const QList<GradeEntity>& grades)
{
    return int(
        std::count_if(grades.begin(), grades.end(), [](const GradeEntity& grade) { return grade.value.has_value(); }));
}

}  // namespace sorvantik
