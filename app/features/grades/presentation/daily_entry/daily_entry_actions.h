#pragma once

#include "app/core/result/busy_guard.h"
#include "app/features/grades/presentation/participation_grading_policy.h"
#include "packages/class_register/grades/daily_entry_commands.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

// How the daily-entry views write a student's day: each operation reads the session's
// DailyEntryCommands when it runs and runs one command, under the view's busy guard or straight
// through (grade taps never mark a view busy).
class DailyEntryActions
{
public:
    using CommandsRead = std::function<std::shared_ptr<DailyEntryCommands>()>;

    // Without a guard the actions pass straight through.
    explicit DailyEntryActions(CommandsRead commands, BusyGuard* guard = nullptr);

    // The one participation write a visit asks for (ParticipationGradingPolicy); none when
    // nothing is to be written.
    QCoro::Task<std::optional<WriteOutcome<>>> applyParticipationDecision(CalendarDay date,
                                                                          std::optional<GradeEntity> existing,
                                                                          QString note, std::optional<QString> label,
                                                                          std::optional<Decimal> value,
                                                                          QString studentId, bool touched);
    QCoro::Task<WriteOutcome<>> saveParticipation(CalendarDay date, QString note, QString studentId,
                                                  std::optional<Decimal> value);
    QCoro::Task<WriteOutcome<>> mergeNote(CalendarDay date, QString note, QString studentId);
    QCoro::Task<WriteOutcome<>> deleteParticipation(QString studentId, CalendarDay date);
    QCoro::Task<WriteOutcome<DayWriteReport>> toggleEvent(CalendarDay date, StudentEventType marker, QString studentId);
    QCoro::Task<WriteOutcome<DayWriteReport>> setAbsence(bool on, CalendarDay date, QString studentId, AbsenceType type,
                                                         std::optional<double> lateMinutes);
    QCoro::Task<WriteOutcome<>> clearDay(QString studentId, CalendarDay date);

private:
    template<typename T>
    QCoro::Task<WriteOutcome<T>> run(std::function<QCoro::Task<WriteOutcome<T>>(DailyEntryCommands&)> command);

    CommandsRead m_commands;
    BusyGuard* m_guard = nullptr;
};

// Runs one action on a commands object the coroutine holds: a queued write keeps its commands
// whatever becomes of the view meanwhile. Without a guard the action passes straight through.
template<typename R>
QCoro::Task<R> runDailyEntryAction(std::shared_ptr<DailyEntryCommands> commands, BusyGuard* guard,
                                   std::function<QCoro::Task<R>(DailyEntryActions&)> action)
{
    DailyEntryActions actions([commands] { return commands; }, guard);
    co_return co_await action(actions);
}

}  // namespace sorvantik
