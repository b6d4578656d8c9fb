#pragma once

#include "app/features/timetable/live_lessons.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/core/async/async_value.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/time/day_span.h"
#include "packages/core/school_year/school_year_scope.h"
#include "packages/core/async/stream.h"
#include "packages/injection/family.h"
#include "packages/injection/stream_provider.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"
#include "packages/webuntis/ports/i_untis_lesson_queries.h"
#include "packages/webuntis/untis_lesson_entity.h"

#include <QList>

namespace sorvantik {

// The imported lessons of the week of a Monday (Monday to Friday, within the viewed school year),
// placed into the time grid; while watched. A change of the classes, the grid or the viewed year
// opens the query anew.
extern const Family<StreamProvider<LiveLessons>, CalendarDay> liveLessonsProvider;

// The imported records, in the order the query delivers them, as tiles and day-row entries: a
// record that runs exactly over a run of periods (a "bs" record: exactly over a break) becomes a
// lesson, one with other times a day entry, one without times is only counted.
LiveLessons deriveLiveLessons(const QList<UntisLessonEntity>& records, const QList<SchoolClassEntity>& classes,
                              const TimegridUnitList& units);

// The week's live lessons over the query: the classes' (else the grid's) error once, nothing while
// either has no value yet, else every delivery of the query converted.
Stream<LiveLessons> liveLessonsOf(const AsyncValue<QList<SchoolClassEntity>>& classes, const DaySpan& span,
                                  const SchoolYearScope& scope, const AsyncValue<TimegridUnitList>& units,
                                  IUntisLessonQueries& queries);

}  // namespace sorvantik
