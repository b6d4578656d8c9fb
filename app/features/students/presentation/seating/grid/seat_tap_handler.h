#pragma once

#include "app/features/students/seating_plan/seating_plan_state.h"
#include "app/features/students/seating_plan/student_daily_data.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/students/student_ui_model.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>

namespace sorvantik {

class Container;

// The pupil of that id in the list; null when it is not there.
const StudentUIModel* studentWithId(const QList<StudentUIModel>& students, const QString& id);
// Whether the pupil is ticked in the plan's selected checklist column (false without one).
bool seatTicked(const SeatingPlanState& state, const QHash<QString, bool>& ticks, const QString& studentId);

// What a tap on a seat does in a plan state.
enum class SeatTapAction { nothing, openDailyEntry, toggleTick };

// Nothing in edit mode; the daily entry sheet in the standard focus; the tick of the selected
// checklist column in the checklist focus (nothing without a column).
SeatTapAction seatTapAction(const SeatingPlanState& state);

// The tap on a seat, shared by the grid cells and the canvas desks. A tick's outcome is reported
// only while the tapping view is still shown.
QCoro::Task<void> handleSeatTap(QObject* context, SeatingPlanState state, bool ticked, Container& container,
                                SchoolClassEntity schoolClass, StudentUIModel student, StudentDailyData day);

}  // namespace sorvantik
