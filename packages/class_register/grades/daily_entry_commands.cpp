/*
 * Turns every daily edit into a function from the current DailyEntry to the next one and has the
 * repository's mutate apply it for one student and day. Edits that need no answer go through
 * onDay, while toggling a marker and setting an absence go through reporting, which also brings a
 * DayWriteReport back. Both start a run whose action places the repository call on the one queue
 * of this object. No edit reads the entry beforehand, so each works on the entry that mutate
 * passes in when its turn comes.
 */
#include "packages/class_register/grades/daily_entry_commands.h"

namespace sorvantik {

// Each run takes a fresh entrancy key, so none is refused as busy, and waits for its turn in the
// queue; the action holds the queue and the repository itself, since a run may outlive this object.

DailyEntryCommands::DailyEntryCommands(std::shared_ptr<IDailyEntryRepository> repository)
    : m_repository(std::move(repository))
{
}

QCoro::Task<WriteOutcome<>> DailyEntryCommands::onDay(QString studentId, CalendarDay date,
                                                      IDailyEntryRepository::Change change)
{
    return run(
        [queue = m_queue, repository = m_repository, studentId = std::move(studentId), date,
         change = std::move(change)] {
            // The queued lambda takes its own copies of the captures, so when its turn comes it
            // does not depend on the action that queued it.
            return queue->run<void>(
                [repository, studentId, date, change] { return repository->mutate(studentId, date, change); });
        },
        EntrancyKey::fresh());
}

QCoro::Task<WriteOutcome<DayWriteReport>> DailyEntryCommands::reporting(QString studentId, CalendarDay date,
                                                                        Reporting change)
{
    return run(
        [queue = m_queue, repository = m_repository, studentId = std::move(studentId), date,
         change = std::move(change)] {
            // The captures of a coroutine lambda live in the closure, not in the coroutine frame.
            // Here they are read before the co_await, and after it only the local report is used.
            return queue->run<DayWriteReport>([repository, studentId, date, change]() -> QCoro::Task<DayWriteReport> {
                // Held by pointer so that each copy of step writes to the same report; it stays
                // none if step is not called.
                auto report = std::make_shared<DayWriteReport>(DayWriteReport::none);
                // Fits a Reporting change to the shape mutate takes: the entry goes back to the
                // repository, the report is put aside.
                auto step = [change, report](const DailyEntry& current) {
                    auto [next, result] = change(current);
                    *report = result;
                    return next;
                };
                auto mutating = repository->mutate(studentId, date, step);
                // The report is filled while mutate runs, so it may be read only after this wait.
                co_await mutating;
                co_return *report;
            });
        },
        EntrancyKey::fresh());
}

// Note and value go into the entry together, and either may be missing, as in a participation that
// holds only a note.
QCoro::Task<WriteOutcome<>> DailyEntryCommands::saveParticipation(CalendarDay date, std::optional<QString> note,
                                                                  QString studentId, std::optional<Decimal> value)
{
    return onDay(std::move(studentId), date,
                 [note, value](const DailyEntry& entry) { return entry.withParticipation(note, value); });
}

// Passes no value, unlike saveParticipation; withNote decides how the note joins the entry.
QCoro::Task<WriteOutcome<>> DailyEntryCommands::mergeNote(CalendarDay date, QString note, QString studentId)
{
    return onDay(std::move(studentId), date, [note](const DailyEntry& entry) { return entry.withNote(note); });
}

QCoro::Task<WriteOutcome<>> DailyEntryCommands::deleteParticipation(QString studentId, CalendarDay date)
{
    return onDay(std::move(studentId), date, [](const DailyEntry& entry) { return entry.withoutParticipation(); });
}

// The caller does not say whether the marker goes on or off. That follows from the entry found at
// the write, not from what a view showed when the toggle was asked for.
QCoro::Task<WriteOutcome<DayWriteReport>> DailyEntryCommands::toggleMarker(CalendarDay date, StudentEventType marker,
                                                                           QString studentId)
{
    return reporting(std::move(studentId), date,
                     [marker](const DailyEntry& entry) { return entry.toggleMarker(marker); });
}

// Names the wanted end state, so unlike a toggle it cannot turn the marker on; the caller gets no
// report.
QCoro::Task<WriteOutcome<>> DailyEntryCommands::removeMarker(CalendarDay date, StudentEventType marker,
                                                             QString studentId)
{
    return onDay(std::move(studentId), date, [marker](const DailyEntry& entry) { return entry.withoutMarker(marker); });
}

// Hands type, activate and lateMinutes on unchanged, lateMinutes even when activate is false;
// withAbsence settles what they mean together.
QCoro::Task<WriteOutcome<DayWriteReport>> DailyEntryCommands::setAbsence(QString studentId, CalendarDay date,
                                                                         AbsenceType type, bool activate,
                                                                         std::optional<double> lateMinutes)
{
    return reporting(std::move(studentId), date, [type, activate, lateMinutes](const DailyEntry& entry) {
        return entry.withAbsence(type, activate, lateMinutes);
    });
}

QCoro::Task<WriteOutcome<>> DailyEntryCommands::clearAbsence(QString studentId, CalendarDay date)
{
    return onDay(std::move(studentId), date, [](const DailyEntry& entry) { return entry.withoutAbsence(); });
}

// Runs as a change of the entry like the other edits, so it keeps its place in the queue among
// them.
QCoro::Task<WriteOutcome<>> DailyEntryCommands::clearDay(QString studentId, CalendarDay date)
{
    return onDay(std::move(studentId), date, [](const DailyEntry& entry) { return entry.cleared(); });
}

}  // namespace sorvantik
