#pragma once

#include "packages/class_register/classes/school_class_entity.h"
#include "packages/core/time/calendar_day.h"
#include "packages/timetable/schedule_entity.h"

#include <QString>

#include <optional>

namespace sorvantik {

// Where a lesson tile comes from: a stored schedule of the teacher, or an imported WebUntis period.
enum class LessonSource { manual, untis };

// "LessonSource.manual", "LessonSource.untis"
QString toString(LessonSource source);

// One lesson tile of the week. An own lesson carries its class and schedule; an imported one the
// WebUntis flags, texts and ids, and the teacher's class linked to the course when there is one.
struct TimetableLesson
{
    QString className;
    QString subject;
    int period = 1;
    int periodCount = 1;
    bool isCancelled = false;
    bool isChanged = false;
    bool isExam = false;
    bool isAdditional = false;
    bool isEvent = false;
    std::optional<QString> lsType;
    bool isSubstitutedOut = false;
    bool isSubstitution = false;
    bool isSubstitutingOther = false;
    bool isPrimary = false;
    std::optional<QString> infoText;
    std::optional<QString> substText;
    std::optional<QString> roomName;
    std::optional<CalendarDay> date;
    LessonSource source = LessonSource::manual;
    std::optional<QString> classId;
    // 0 when WebUntis gave none.
    std::optional<qint64> untisClassId;
    std::optional<qint64> untisSubjectId;
    std::optional<SchoolClassEntity> schoolClass;
    std::optional<ScheduleEntity> schedule;

    // The last period the lesson occupies.
    int lastPeriod() const noexcept { return period + periodCount - 1; }
    // Whether both lessons share a period.
    bool overlaps(const TimetableLesson& other) const noexcept
    {
        return period <= other.lastPeriod() && other.period <= lastPeriod();
    }
    // The linked class's id, none without a class.
    std::optional<QString> linkedClassId() const;

    QString displayClassName() const;
    QString displaySubjectName() const;

    friend bool operator==(const TimetableLesson&, const TimetableLesson&) = default;
};

size_t qHash(const TimetableLesson& lesson, size_t seed = 0);

}  // namespace sorvantik
