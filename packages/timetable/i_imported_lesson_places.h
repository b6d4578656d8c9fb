#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/day_span.h"
#include "packages/core/async/stream.h"
#include "packages/timetable/timegrid/day_slots.h"

#include <QList>
#include <QString>

namespace sorvantik {

// Where one imported lesson of a class lies: its day and its run of periods in the time grid.
struct ImportedLessonPlace
{
    CalendarDay date;
    int period = 1;
    int periodCount = 1;

    friend bool operator==(const ImportedLessonPlace&, const ImportedLessonPlace&) = default;
};

// The imported lessons linked to a class, as the timetable places them; the WebUntis import
// implements it. An own lesson series in their periods would be hidden behind them.
class IImportedLessonPlaces
{
public:
    virtual ~IImportedLessonPlaces() = default;

    // The lessons of the class dated within span that fit a run of periods of slots, watched.
    virtual Stream<QList<ImportedLessonPlace>> watchPlacesOfClass(QString classId, DaySpan span, DaySlots slots) = 0;
};

}  // namespace sorvantik
