#pragma once

#include "packages/class_register/grades/grade_entity.h"
#include "packages/class_register/students/daily_student_status_entity.h"
#include "packages/class_register/students/student_event_ui_model.h"
#include "packages/core/time/calendar_day.h"

#include <QList>
#include <QString>

#include <variant>

namespace sorvantik {

// A grade of the pupil's history, dated by the grade.
struct GradeTimelineEntry
{
    GradeEntity grade;

    friend bool operator==(const GradeTimelineEntry&, const GradeTimelineEntry&) = default;
};

// A day marker of the pupil's history.
struct EventTimelineEntry
{
    StudentEventUIModel event;

    friend bool operator==(const EventTimelineEntry&, const EventTimelineEntry&) = default;
};

// An absence or lateness of the pupil's history.
struct DailyStudentStatusTimelineEntry
{
    DailyStudentStatusEntity status;

    friend bool operator==(const DailyStudentStatusTimelineEntry&, const DailyStudentStatusTimelineEntry&) = default;
};

// One entry of the history: one of the three kinds, with the day it belongs to. Two entries are
// equal when they are of one kind with equal payloads.
class TimelineEntryUIModel
{
public:
    using Kind = std::variant<GradeTimelineEntry, EventTimelineEntry, DailyStudentStatusTimelineEntry>;

    TimelineEntryUIModel(Kind kind);

    const Kind& kind() const { return m_kind; }
    CalendarDay date() const;
    // The row's identity while the list changes: "grade_", "event_" or "status_" and the id.
    QString key() const;

    friend bool operator==(const TimelineEntryUIModel&, const TimelineEntryUIModel&) = default;

private:
    Kind m_kind;
};

size_t qHash(const TimelineEntryUIModel& entry, size_t seed = 0);

// The entries of one day, in the day's order.
struct TimelineDayUIModel
{
    CalendarDay date;
    QList<TimelineEntryUIModel> entries;

    friend bool operator==(const TimelineDayUIModel&, const TimelineDayUIModel&) = default;
};

size_t qHash(const TimelineDayUIModel& day, size_t seed = 0);

}  // namespace sorvantik
