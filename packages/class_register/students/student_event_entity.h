#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/instant.h"
#include "packages/core/student_event_registry.h"

#include <QString>

namespace sorvantik {

// One marker (homework or material missing) of one pupil on one day; written by the daily
// entries only.
struct StudentEventEntity
{
    QString id;
    QString studentId;
    CalendarDay date;
    StudentEventType eventType;
    Instant updatedAt;

    friend bool operator==(const StudentEventEntity&, const StudentEventEntity&) = default;
};

size_t qHash(const StudentEventEntity& event, size_t seed = 0);

}  // namespace sorvantik
