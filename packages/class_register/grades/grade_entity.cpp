/*
 * Derives from a stored grade its semester, its trimmed note and a hash over the same nine fields
 * that operator== compares.
 */
#include "packages/class_register/grades/grade_entity.h"

#include "packages/core/school_year/school_year_config.h"

#include <QHashFunctions>

namespace sorvantik {

int GradeEntity::semesterIn(const SchoolYearConfig& yearConfig) const
{
    // The stored semester wins: a grade stored with semester 1 stays there even if its date falls
    // in semester 2.
    return semester ? *semester : yearConfig.semesterOf(date);
}

QString GradeEntity::trimmedNote() const
{
    return note ? note->trimmed() : QString();
}

size_t qHash(const GradeEntity& grade, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, grade.id);
    seed = combine(seed, grade.studentId);
    // A missing id hashes like an empty one. That costs at most a collision, since operator==
    // still tells them apart.
    seed = combine(seed, grade.assessmentId.value_or(QString()));
    seed = combine(seed, grade.date.epochDays());
    seed = combine(seed, grade.value ? qHash(*grade.value) : size_t(0));
    seed = combine(seed, grade.note.value_or(QString()));
    seed = combine(seed, grade.semester.value_or(0));
    seed = combine(seed, grade.gradingSystemId.value_or(QString()));
    return combine(seed, grade.updatedAt.epochMicros());
}

}  // namespace sorvantik
