#pragma once

#include "packages/class_register/classes/school_class_entity.h"
#include "packages/timetable/timegrid/day_periods.h"
#include "packages/timetable/schedule_entity.h"

#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

enum class ScheduleMenuAction {
    quickGrading,
    seatingPlan,
    gradeMatrix,
    addParallel,
    moveSeries,
    mergeWithNext,
    split,
    remove,
};

// One entry of the lesson menu; `target` is the lesson its command works on.
struct ScheduleMenuEntry
{
    ScheduleMenuAction action = ScheduleMenuAction::quickGrading;
    QString title;
    QString subtitle;
    // The glyph of the Material Icons font.
    QString icon;
    bool destructive = false;
    bool dividerBefore = false;
    std::optional<ScheduleEntity> target;

    friend bool operator==(const ScheduleMenuEntry&, const ScheduleMenuEntry&) = default;
};

// What decides the menu's entries.
struct ScheduleMenuInputs
{
    int period = 1;
    // The tapped weekday's periods.
    DayPeriods periodsOfDay = DayPeriods::of(DaySlots::of({}), 0);
    // None for an imported lesson.
    std::optional<ScheduleEntity> rawSchedule;
    // The stored lessons shown on the tapped weekday.
    QList<ScheduleEntity> rowsOfDay;
    // Whose pages the router can open: an entry without its page would lead nowhere.
    bool quickGradingPage = true;
    bool seatingPlanPage = true;
    bool classDetailsPage = true;
};

// "7a Mathe\n(3. Stunde)": the class as `classTitle` names it, then the period.
QString scheduleMenuTitle(const QString& className, int period);
// The entries top to bottom.
QList<ScheduleMenuEntry> scheduleMenuEntries(const ScheduleMenuInputs& inputs);
// "3." for one period, "3.–4." for several.
QString lessonPeriodsLabel(const ScheduleEntity& lesson);

}  // namespace sorvantik
