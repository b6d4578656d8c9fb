/*
 * Carries the writes of the daily-entry views to DailyEntryCommands. The public operations wrap
 * their arguments in a command, and run turns it into an action that fetches the commands object,
 * holds it for the length of the write and goes through the busy guard if there is one. A
 * participation visit first asks the grading policy which one of these operations applies.
 */
#include "app/features/grades/presentation/daily_entry/daily_entry_actions.h"

namespace sorvantik {

namespace {

// The command runs on the object read now; the coroutine holds it, so a rebuilt provider or a
// closed view cannot take it away mid-write.
template<typename T>
QCoro::Task<WriteOutcome<T>> runOn(std::shared_ptr<DailyEntryCommands> commands,
                                   std::function<QCoro::Task<WriteOutcome<T>>(DailyEntryCommands&)> command)
{
    // The commands object is a by-value parameter and so lives in the coroutine's frame until the
    // awaited task has finished.
    auto running = command(*commands);
    co_return co_await running;
}

}  // namespace

// The guard is borrowed, not owned, so it has to be alive whenever an action is started.
DailyEntryActions::DailyEntryActions(CommandsRead commands, BusyGuard* guard)
    : m_commands(std::move(commands))
    , m_guard(guard)
{
}

template<typename T>
QCoro::Task<WriteOutcome<T>>
DailyEntryActions::run(std::function<QCoro::Task<WriteOutcome<T>>(DailyEntryCommands&)> command)
{
    // Copies the reader and the command into the action, which therefore does not depend on this
    // object. The reader is called when the action runs, so an action the guard starts later gets
    // the commands object current at that moment.
    std::function<QCoro::Task<WriteOutcome<T>>()> action = [read = m_commands, command]() {
        return runOn<T>(read(), command);
    };
    if (m_guard) {
        return m_guard->guard<T>(std::move(action));
    }
    // The local action may end on return, because runOn has taken its own copies of the commands
    // pointer and the command.
    return action();
}

QCoro::Task<std::optional<WriteOutcome<>>>
DailyEntryActions::applyParticipationDecision(CalendarDay date, std::optional<GradeEntity> existing, QString note,
                                              std::optional<QString> label, std::optional<Decimal> value,
                                              QString studentId, bool touched)
{
    // Only the policy needs the stored grade, so that one is moved into the visit. Note and value
    // are copied because the chosen write uses them again below.
    ParticipationVisit visit;
    visit.existing = std::move(existing);
    visit.note = note;
    visit.pickedLabel = label;
    visit.pickedValue = value;
    visit.touched = touched;
    // Stays empty when the policy asks for nothing, which lets the caller tell "no write" from a
    // write that ran and reports its outcome.
    std::optional<WriteOutcome<>> outcome;
    switch (ParticipationGradingPolicy::decide(visit)) {
    case ParticipationAction::saveValue:
        outcome = co_await saveParticipation(date, note, studentId, value);
        break;
    case ParticipationAction::saveNoteOnly:
        // Passes no value on purpose, whatever value the visit came with, so the command receives
        // the note alone.
        outcome = co_await saveParticipation(date, note, studentId, std::nullopt);
        break;
    case ParticipationAction::mergeNote:
        outcome = co_await mergeNote(date, note, studentId);
        break;
    case ParticipationAction::deleteParticipation:
        outcome = co_await deleteParticipation(studentId, date);
        break;
    case ParticipationAction::none:
        break;
    }
    co_return outcome;
}

QCoro::Task<WriteOutcome<>> DailyEntryActions::saveParticipation(CalendarDay date, QString note, QString studentId,
                                                                 std::optional<Decimal> value)
{
    // The arguments are captured by value, here and in the operations below, since the command can
    // run after the caller's variables are gone.
    return run<void>([date, note, studentId, value](DailyEntryCommands& commands) {
        return commands.saveParticipation(date, note, studentId, value);
    });
}

QCoro::Task<WriteOutcome<>> DailyEntryActions::mergeNote(CalendarDay date, QString note, QString studentId)
{
    return run<void>(
        [date, note, studentId](DailyEntryCommands& commands) { return commands.mergeNote(date, note, studentId); });
}

QCoro::Task<WriteOutcome<>> DailyEntryActions::deleteParticipation(QString studentId, CalendarDay date)
{
    // The command takes the student first and the day second, the reverse of saveParticipation and
    // mergeNote.
    return run<void>(
        [date, studentId](DailyEntryCommands& commands) { return commands.deleteParticipation(studentId, date); });
}

QCoro::Task<WriteOutcome<DayWriteReport>> DailyEntryActions::toggleEvent(CalendarDay date, StudentEventType marker,
                                                                         QString studentId)
{
    // Marker and absence writes use the DayWriteReport form of run, so their outcome carries a
    // report where the participation writes carry none.
    return run<DayWriteReport>([date, marker, studentId](DailyEntryCommands& commands) {
        return commands.toggleMarker(date, marker, studentId);
    });
}

QCoro::Task<WriteOutcome<DayWriteReport>> DailyEntryActions::setAbsence(bool on, CalendarDay date, QString studentId,
                                                                        AbsenceType type,
                                                                        std::optional<double> lateMinutes)
{
    return run<DayWriteReport>([on, date, studentId, type, lateMinutes](DailyEntryCommands& commands) {
        // The order changes on the way: the on flag comes first in this method but fourth in the
        // command, after student, day and type. The late minutes are passed on unchecked, empty or
        // not.
        return commands.setAbsence(studentId, date, type, on, lateMinutes);
    });
}

QCoro::Task<WriteOutcome<>> DailyEntryActions::clearDay(QString studentId, CalendarDay date)
{
    return run<void>([date, studentId](DailyEntryCommands& commands) { return commands.clearDay(studentId, date); });
}

}  // namespace sorvantik
