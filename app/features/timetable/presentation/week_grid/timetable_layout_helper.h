#pragma once

#include "app/features/timetable/timetable_lesson_ui_model.h"
#include "packages/timetable/timegrid/day_slots.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"

#include <QList>

namespace sorvantik {

// One lesson placed on a day's time axis: its drawn minutes and its lane among the lessons it
// overlaps.
struct LessonLayoutNode
{
    TimetableLesson lesson;
    int start = 0;
    int end = 0;
    int column = 0;
    int columnCount = 1;

    friend bool operator==(const LessonLayoutNode&, const LessonLayoutNode&) = default;
};

// How the lessons of one day sit side by side, and which period a tap into a tile means.
class TimetableLayoutHelper
{
public:
    // The lessons that have minutes on the grid (a supervision in the break after its period,
    // any other lesson from its first slot's start to its last slot's end), sorted by start, the
    // longer first, equal ones in their given order; overlapping ones share lanes.
    static QList<LessonLayoutNode> calculateLayout(const QList<TimetableLesson>& lessons,
                                                   const TimegridUnitList& units);
    static QList<LessonLayoutNode> calculateLayout(const QList<TimetableLesson>& lessons, const DaySlots& slots);

    // The period under a tap at offset into a tile of innerHeight showing periods period …
    // period + periodCount − 1; a tap in a break inside counts for the later period.
    static int periodForTapOffset(int periodCount, int period, const TimegridUnitList& units, double offset,
                                  double innerHeight);
};

}  // namespace sorvantik
