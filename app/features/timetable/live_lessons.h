#pragma once

#include "app/features/timetable/timetable_lesson_ui_model.h"
#include "app/features/timetable/untis_day_entry.h"

#include <QList>

namespace sorvantik {

// The imported lessons of one week, placed into the teacher's time grid.
struct LiveLessons
{
    // All imported, placed and merged; by day, period, primary first.
    QList<TimetableLesson> lessons;
    // By day, then start time.
    QList<UntisDayEntry> dayEntries;
    // Imported lessons without clock times: neither placed nor listed.
    int untimedCount = 0;

    friend bool operator==(const LiveLessons&, const LiveLessons&) = default;
};

size_t qHash(const LiveLessons& live, size_t seed = 0);

}  // namespace sorvantik
