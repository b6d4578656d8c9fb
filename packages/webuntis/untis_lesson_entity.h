#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/clock_span.h"
#include "packages/core/time/instant.h"
#include "packages/webuntis/lesson_role.h"

#include <QString>

#include <optional>

namespace sorvantik {

// One imported WebUntis period of the teacher.
struct UntisLessonEntity
{
    // The deterministic record id of the period.
    QString id;
    // The teacher's class linked to the WebUntis class and subject; only filled when read back.
    std::optional<QString> classId;
    CalendarDay date = CalendarDay::fromEpochDays(0);
    std::optional<ClockSpan> timeSpan;
    bool isCancelled = false;
    // Irregular, substituted or shifted.
    bool isChanged = false;
    bool isExam = false;
    bool isAdditional = false;
    // An event rather than a regular lesson, by lesson type.
    bool isEvent = false;
    // The WebUntis lesson type as delivered ("bu", "sb", "bs", "oh", "ex", …).
    std::optional<QString> lsType;
    LessonRole role = LessonRole::unknown;
    bool isSubstitution = false;
    // The linked class's link is its primary one; only filled when read back.
    bool isPrimary = false;
    std::optional<QString> infoText;
    std::optional<QString> substText;
    std::optional<qint64> untisClassId;
    std::optional<qint64> untisSubjectId;
    std::optional<QString> className;
    std::optional<QString> subjectName;
    std::optional<QString> roomName;
    // The WebUntis period id.
    std::optional<qint64> externalId;
    Instant updatedAt;

    // The fields that come from WebUntis: all but classId, isPrimary and updatedAt.
    bool contentEquals(const UntisLessonEntity& other) const;

    friend bool operator==(const UntisLessonEntity&, const UntisLessonEntity&) = default;
};

// The fields' hashes combined by exclusive or.
size_t qHash(const UntisLessonEntity& lesson, size_t seed = 0) noexcept;

}  // namespace sorvantik
