#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/webuntis/untis_import_finding.h"
#include "packages/webuntis/untis_lesson_entity.h"

#include <QList>

namespace sorvantik {

// The lessons of a range fetch. Complete when WebUntis answered for every day; partial with the
// days it refused, in the order met: a partial window gets no marker and loses no lesson.
struct UntisFetchOutcome
{
    // Lessons of days shared by two requests may appear twice.
    QList<UntisLessonEntity> lessons;
    QList<UntisImportFinding> findings;
    QList<CalendarDay> skippedDays;

    bool isComplete() const { return skippedDays.isEmpty(); }
};

// What to mark after a complete fetch.
struct UntisImportReceipt
{
    QList<CalendarDay> weeks;
    Instant syncedAt;
    // The week synchronisation clears a stored refusal; the full-year import does not.
    bool clearRejection = false;
};

}  // namespace sorvantik
