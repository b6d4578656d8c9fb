#pragma once

#include "packages/core/time/calendar_day.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace sorvantik {

// What a purge would remove: the eligible school years (ascending) and the counts below them.
struct RetentionScope
{
    QStringList years;
    std::optional<CalendarDay> lessonCutoff;
    int classes = 0;
    int students = 0;
    int grades = 0;
    int holidays = 0;
    int schoolYears = 0;
    int untisLessons = 0;

    bool isEmpty() const
    {
        return classes == 0 && students == 0 && grades == 0 && holidays == 0 && schoolYears == 0 && untisLessons == 0;
    }
    // The last label, or the empty text.
    QString newestYear() const { return years.isEmpty() ? QString() : years.last(); }

    friend bool operator==(const RetentionScope&, const RetentionScope&) = default;
};

}  // namespace sorvantik
