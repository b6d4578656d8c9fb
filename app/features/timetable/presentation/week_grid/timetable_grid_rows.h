#pragma once

#include "app/core/theme/app_theme.h"
#include "app/features/timetable/presentation/week_grid/day_columns_model.h"
#include "app/features/timetable/presentation/week_grid/grid_scale.h"
#include "app/features/timetable/presentation/week_grid/slot_rows_model.h"
#include "app/features/timetable/presentation/week_grid/tile_rows_model.h"
#include "app/features/timetable/presentation/week_grid/time_cell_rows_model.h"
#include "app/features/timetable/presentation/week_grid/timetable_grid_geometry.h"

#include <QList>
#include <QString>

namespace sorvantik {

// The rows both timetable views draw on their time axis, from the geometry of the shown days.
// Places are in pixels: top = (start − first minute) × scale, height = duration × scale.
struct GridAxis
{
    MinuteSpan span;
    double scale = 1.8;

    double top(int minute) const { return (minute - span.start) * scale; }
    double length(int from, int to) const { return (to - from) * scale; }
    double bodyHeight() const { return span.minutes() * scale; }
};

// A lesson's key among a day's tiles: the same lesson keeps its tile across rebuilds.
QString lessonKey(const TimetableLesson& lesson);

// One time label per period 1 … visible that has a slot: number ("2."), times (start and end
// joined by the separator) and place.
QList<TimeCellRow> timeCellRows(const TimegridUnitList& units, int visible, const GridAxis& axis,
                                const QString& separator);

// One empty-period cell per period 1 … visible of the day that has a slot: period, place and
// whether the period is free.
QList<SlotRow> slotRows(const TimetableGridGeometry& geometry, int day, const TimegridUnitList& units, int visible,
                        const GridAxis& axis);

// One tile per laid-out lesson of the day, in layout order: lesson, lane, left and share (of the
// day's width), place and whether the tile keeps its cell for the keyboard.
QList<TileRow> tileRows(const TimetableGridGeometry& geometry, int day, const GridAxis& axis);

// The day of that weekday among the days, or an empty, unblocked one.
// A weekday with nothing on it.
TimetableDayData emptyDay(int weekday);
TimetableDayData dayOf(const QList<TimetableDayData>& days, int weekday);

// A day's look for the views; without a theme every day is drawn unblocked.
DayLook dayLook(const ThemeData* theme, const TimetableDayData& day);

// The scroll offset that brings [start, start + length) into a view of that size now at offset,
// the least move that does; -1 when it is shown already.
double revealOffset(double start, double length, double offset, double viewSize);

// "Mo" … "Fr".
QString weekdayShortName(int weekday);

}  // namespace sorvantik
