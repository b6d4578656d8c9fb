/*
 * Finds the one grade in a list that meets a condition; the three lookups differ only in the
 * condition they give to single. The student is not checked, so the list must hold the grades of
 * one student.
 */
#include "packages/class_register/grades/grade_lookup.h"

#include "packages/core/app_error.h"

namespace sorvantik {

namespace {

template<typename Keep>
std::optional<GradeEntity> single(const QList<GradeEntity>& grades, Keep keep)
{
    // The loop goes on after a match, as only a full pass can show a second one; without a match
    // the result is empty.
    std::optional<GradeEntity> found;
    for (const GradeEntity& grade : grades) {
        if (!keep(grade)) {
            continue;
        }
        if (found) {
            throw StateError(QStringLiteral("Zwei Noten, wo der lokale UNIQUE höchstens eine zulässt"));
        }
        found = grade;
    }
    return found;
}

}  // namespace

std::optional<GradeEntity> GradeLookup::forAssessment(const QList<GradeEntity>& grades, const QString& assessmentId)
{
    return single(grades, [&](const GradeEntity& grade) { return grade.assessmentId == assessmentId; });
}

std::optional<GradeEntity> GradeLookup::dailyOn(const QList<GradeEntity>& grades, CalendarDay day)
{
    // Both tests are needed, because an assessment grade can carry the same date.
    return single(grades, [&](const GradeEntity& grade) { return grade.isDaily() && grade.date == day; });
}

std::optional<GradeEntity> GradeLookup::daily(const QList<GradeEntity>& grades)
{
    // Looks at no date, so daily grades of two different days would throw too.
    return single(grades, [](const GradeEntity& grade) { return grade.isDaily(); });
}

}  // namespace sorvantik
