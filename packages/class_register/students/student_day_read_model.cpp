/*
 * Combines the statuses and markers of pupils into one model per day and answers what such a day
 * shows. composeByStudent() groups both lists by pupil and calls composeDays(), which reduces them
 * to one status and one marker list per day and joins the two through of(). Days and pupils found
 * in only one of the lists are kept as well. The visibility rules are applied when a model is
 * queried, so the markers stay stored even on a day of absence.
 */
#include "packages/class_register/students/student_day_read_model.h"

#include "packages/class_register/students/absence_registry.h"

namespace sorvantik {

StudentDayReadModel StudentDayReadModel::of(const std::optional<DailyStudentStatusEntity>& status,
                                            const QList<StudentEventType>& markers, bool hasNote)
{
    StudentDayReadModel day;
    if (status) {
        day.absenceType = status->absenceType;
        day.lateMinutes = status->lateMinutes;
    }
    for (const StudentEventType& type : markers) {
        // Drops repeated markers and keeps the order of first appearance.
        if (!day.markers.contains(type)) {
            day.markers.append(type);
        }
    }
    day.hasNote = hasNote;
    return day;
}

bool StudentDayReadModel::isAbsent() const
{
    // Lateness is not absence: V sets absenceType, yet this returns false.
    return absenceType && (*absenceType == AbsenceRegistry::unexcused() || *absenceType == AbsenceRegistry::excused());
}

bool StudentDayReadModel::hasVisibleDayContent() const
{
    // Any type is enough, V included. The markers decide only when there is no type, and a note
    // alone does not count as content.
    return absenceType.has_value() || (!isAbsent() && (hasHomeworkRaw() || hasMaterialRaw()));
}

bool StudentDayReadModel::hasHomeworkRaw() const
{
    return markers.contains(StudentEventRegistry::homeworkMissing());
}

bool StudentDayReadModel::hasMaterialRaw() const
{
    return markers.contains(StudentEventRegistry::materialMissing());
}

std::optional<QString> StudentDayReadModel::visibleGradeText(const std::optional<QString>& text) const
{
    // Hides the grade on a day with U or E; a late pupil's grade stays visible.
    return isAbsent() ? std::nullopt : text;
}

InsertionOrderedMap<CalendarDay, QList<StudentEventType>>
StudentDayReadModel::markersByDay(const QList<StudentEventUIModel>& markers)
{
    InsertionOrderedMap<CalendarDay, QList<StudentEventType>> days;
    for (const StudentEventUIModel& marker : markers) {
        QList<StudentEventType>& types = days[marker.event.date];
        if (!types.contains(marker.event.eventType)) {
            types.append(marker.event.eventType);
        }
    }
    return days;
}

InsertionOrderedMap<CalendarDay, DailyStudentStatusEntity>
StudentDayReadModel::statusByDay(const QList<DailyStudentStatusEntity>& statuses)
{
    InsertionOrderedMap<CalendarDay, DailyStudentStatusEntity> days;
    for (const DailyStudentStatusEntity& status : statuses) {
        const DailyStudentStatusEntity* kept = days.find(status.date);
        // The status with the latest updatedAt wins for a day. The comparison is strict, so of two
        // with the same time the one earlier in the input stays.
        if (!kept || kept->updatedAt < status.updatedAt) {
            days.insert(status.date, status);
        }
    }
    return days;
}

StudentDays StudentDayReadModel::composeDays(const QList<StudentEventUIModel>& markers,
                                             const QList<DailyStudentStatusEntity>& statuses)
{
    const auto markerDays = markersByDay(markers);
    StudentDays days;
    // Days with a status go in first, together with their markers; the second loop adds only days
    // that have markers alone. Without its contains() test it would insert a day again without its
    // status.
    for (const auto& [day, status] : statusByDay(statuses)) {
        // The note flag is false for every day composed here, since neither input carries notes; a
        // caller that knows of one has to supply it separately.
        days.insert(day, of(status, markerDays.value(day), false));
    }
    for (const auto& [day, types] : markerDays) {
        if (!days.contains(day)) {
            days.insert(day, of(std::nullopt, types, false));
        }
    }
    return days;
}

InsertionOrderedMap<QString, StudentDays>
StudentDayReadModel::composeByStudent(const QList<StudentEventUIModel>& markers,
                                      const QList<DailyStudentStatusEntity>& statuses)
{
    // Grouping by pupil comes first because composeDays() keys by date alone: statuses of two
    // pupils on the same day would otherwise displace each other.
    InsertionOrderedMap<QString, QList<DailyStudentStatusEntity>> statusesOf;
    for (const DailyStudentStatusEntity& status : statuses) {
        statusesOf[status.studentId].append(status);
    }
    InsertionOrderedMap<QString, QList<StudentEventUIModel>> markersOf;
    for (const StudentEventUIModel& marker : markers) {
        markersOf[marker.event.studentId].append(marker);
    }
    InsertionOrderedMap<QString, StudentDays> pupils;
    for (const auto& [studentId, ofPupil] : statusesOf) {
        pupils.insert(studentId, composeDays(markersOf.value(studentId), ofPupil));
    }
    // Adds the pupils who have markers but no status. A pupil with neither gets no entry, so a
    // lookup must allow for a missing id.
    for (const auto& [studentId, ofPupil] : markersOf) {
        if (!pupils.contains(studentId)) {
            pupils.insert(studentId, composeDays(ofPupil, {}));
        }
    }
    return pupils;
}

}  // namespace sorvantik
