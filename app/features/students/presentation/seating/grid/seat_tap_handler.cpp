/*
 * Decides what a tap on a seat does and carries it out. seatTapAction picks the action from the
 * plan state alone, and handleSeatTap then shows the daily entry sheet or writes the flipped tick
 * and reports the outcome. The other two functions are plain lookups for a pupil and for a tick.
 */
#include "app/features/students/presentation/seating/grid/seat_tap_handler.h"

#include "app/core/result/write_outcome_feedback.h"
#include "app/features/classes/providers.h"
#include "app/features/grades/presentation/daily_entry/daily_entry_sheet.h"
#include "packages/core/checklist_state_id.h"
#include "packages/injection/container.h"

#include <QPointer>

namespace sorvantik {

// Points into the given list, so the result is valid only while that list lives unchanged. Null
// when no pupil has the id.
const StudentUIModel* studentWithId(const QList<StudentUIModel>& students, const QString& id)
{
    for (const StudentUIModel& student : students) {
        if (student.student().id == id) {
            return &student;
        }
    }
    return nullptr;
}

bool seatTicked(const SeatingPlanState& state, const QHash<QString, bool>& ticks, const QString& studentId)
{
    // A pupil without a stored tick counts as not ticked.
    return state.selectedCustomColumn ? ticks.value(checklistStateId(*state.selectedCustomColumn, studentId), false)
                                      : false;
}

SeatTapAction seatTapAction(const SeatingPlanState& state)
{
    // Edit mode is tested first and so wins over each focus mode.
    if (state.isEditMode) {
        return SeatTapAction::nothing;
    }
    if (state.focusMode == SeatingFocusMode::standard) {
        return SeatTapAction::openDailyEntry;
    }
    return state.selectedCustomColumn ? SeatTapAction::toggleTick : SeatTapAction::nothing;
}

// The values are taken by copy because a coroutine keeps its parameters across a co_await. The
// container is only a reference and must outlive the task.
QCoro::Task<void> handleSeatTap(QObject* context, SeatingPlanState state, bool ticked, Container& container,
                                SchoolClassEntity schoolClass, StudentUIModel student, StudentDailyData day)
{
    const QPointer<QObject> guarded = context;
    switch (seatTapAction(state)) {
    case SeatTapAction::nothing:
        co_return;
    case SeatTapAction::openDailyEntry: {
        DailyEntrySheet::Inputs inputs{student, schoolClass, day.grades, state.selectedDate, [] {}};
        co_await DailyEntrySheet::show(context, container, std::move(inputs));
        co_return;
    }
    case SeatTapAction::toggleTick: {
        const std::shared_ptr<ChecklistCommands> commands = container.read(checklistCommandsProvider);
        // The column is set here, since seatTapAction chooses toggleTick only with a selected
        // column.
        const QString column = *state.selectedCustomColumn;
        const WriteOutcome<> outcome = co_await commands->toggle(column, student.student().id, !ticked);
        // The context may be destroyed during the wait; the QPointer is then null and the outcome
        // goes unreported, though the toggle has already been requested.
        if (guarded && isMounted(guarded.data())) {
            handleWriteOutcome(guarded.data(), outcome);
        }
        co_return;
    }
    }
}

}  // namespace sorvantik
