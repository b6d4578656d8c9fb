#pragma once

#include "packages/class_register/students/absence_type.h"
#include "packages/class_register/students/daily_student_status_entity.h"
#include "packages/class_register/students/student_event_ui_model.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/insertion_ordered_map.h"
#include "packages/core/student_event_registry.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace sorvantik {

struct StudentDayReadModel;

// A pupil's days by day, in the order the days first appeared.
using StudentDays = InsertionOrderedMap<CalendarDay, StudentDayReadModel>;

// One pupil's day joined from its markers, its status and the note of its participation grade,
// with the rules every screen and export applies to a day. A day without data is the default value.
struct StudentDayReadModel
{
    std::optional<AbsenceType> absenceType;
    std::optional<double> lateMinutes;
    // Without repeats, in the order given.
    QList<StudentEventType> markers;
    bool hasNote = false;

    static StudentDayReadModel of(const std::optional<DailyStudentStatusEntity>& status,
                                  const QList<StudentEventType>& markers, bool hasNote);

    // U or E; lateness is no absence.
    bool isAbsent() const;
    // Any absence or lateness, or a marker on a day the pupil was there.
    bool hasVisibleDayContent() const;
    bool hasHomeworkRaw() const;
    bool hasMaterialRaw() const;
    // None on an absent day, else the text as given: absent days show no grade.
    std::optional<QString> visibleGradeText(const std::optional<QString>& text) const;

    // The marker types of each day; days and types in the order of first appearance.
    static InsertionOrderedMap<CalendarDay, QList<StudentEventType>>
    markersByDay(const QList<StudentEventUIModel>& markers);
    // One status per day: the strictly latest updatedAt wins, on a tie the first one met.
    static InsertionOrderedMap<CalendarDay, DailyStudentStatusEntity>
    statusByDay(const QList<DailyStudentStatusEntity>& statuses);
    // One pupil's days: the status days first, then the days with markers only.
    static StudentDays composeDays(const QList<StudentEventUIModel>& markers,
                                   const QList<DailyStudentStatusEntity>& statuses);
    // composeDays per pupil: pupils with statuses first (by first status), then pupils with
    // markers only (by first marker).
    static InsertionOrderedMap<QString, StudentDays> composeByStudent(const QList<StudentEventUIModel>& markers,
                                                                      const QList<DailyStudentStatusEntity>& statuses);

    // Items grouped by their day; days in the order of first appearance, items in input order.
    template<typename T, typename DayOf>
    static InsertionOrderedMap<CalendarDay, QList<T>> byDay(const QList<T>& items, DayOf dayOf)
    {
        InsertionOrderedMap<CalendarDay, QList<T>> days;
        for (const T& item : items) {
            days[dayOf(item)].append(item);
        }
        return days;
    }

    friend bool operator==(const StudentDayReadModel&, const StudentDayReadModel&) = default;
};

}  // namespace sorvantik
