#pragma once

#include "packages/core/time/calendar_day.h"

#include <QString>

namespace sorvantik {

// One day of one class: the key of the week coverage.
struct ClassDay
{
    QString classId;
    CalendarDay day;

    // "<class id>@YYYY-MM-DD"
    QString toString() const { return classId + QLatin1Char('@') + day.toIso(); }

    friend bool operator==(const ClassDay&, const ClassDay&) = default;
};

size_t qHash(const ClassDay& key, size_t seed = 0);

}  // namespace sorvantik
