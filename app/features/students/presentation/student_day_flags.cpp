/*
 * Derives the badges and dimming of a pupil's day from one read model. of() reduces markers to
 * their types and grades to a single note flag; the other methods only query the result.
 */
#include "app/features/students/presentation/student_day_flags.h"

#include "packages/class_register/students/absence_registry.h"

namespace sorvantik {

StudentDayFlags StudentDayFlags::of(const QList<StudentEventUIModel>& markers, const QList<GradeEntity>& grades,
                                    const std::optional<DailyStudentStatusEntity>& status)
{
    QList<StudentEventType> types;
    for (const StudentEventUIModel& marker : markers) {
        types.append(marker.event.eventType);
    }
    bool hasNote = false;
    for (const GradeEntity& grade : grades) {
        hasNote = hasNote || grade.hasNote();
    }
    return StudentDayFlags{StudentDayReadModel::of(status, types, hasNote)};
}

bool StudentDayFlags::isE() const
{
    return model.absenceType == AbsenceRegistry::excused();
}

bool StudentDayFlags::isV() const
{
    return model.absenceType == AbsenceRegistry::late();
}

std::optional<QString> StudentDayFlags::absenceShortName() const
{
    // isAbsent() is asked first because absenceType is dereferenced.
    return isAbsent() ? std::optional<QString>(model.absenceType->shortName()) : std::nullopt;
}

bool StudentDayFlags::hasAnyBadge() const
{
    // Lateness is asked separately, as it is no absence. The note counts without an absence check
    // here, unlike homework and material.
    return isAbsent() || isV() || hasHW() || hasMA() || model.hasNote;
}

double StudentDayFlags::dimmedOpacity(SeatingFocusMode focusMode, bool inEditMode) const
{
    // All three conditions must hold for 0.4; otherwise the pupil is drawn at 1.0.
    return isAbsent() && !inEditMode && focusMode == SeatingFocusMode::standard ? absentOpacity : 1.0;
}

}  // namespace sorvantik
