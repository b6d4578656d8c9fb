#pragma once

#include "packages/class_register/students/absence_type.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/time/instant.h"

#include <QString>

#include <optional>

namespace sorvantik {

// The absence or lateness of one pupil on one day; written by the daily entries only.
struct DailyStudentStatusEntity
{
    QString id;
    QString studentId;
    CalendarDay date;
    std::optional<AbsenceType> absenceType;
    // How late the pupil came; meaningful with lateness.
    std::optional<double> lateMinutes;
    Instant updatedAt;

    friend bool operator==(const DailyStudentStatusEntity&, const DailyStudentStatusEntity&) = default;
};

size_t qHash(const DailyStudentStatusEntity& status, size_t seed = 0);

}  // namespace sorvantik
