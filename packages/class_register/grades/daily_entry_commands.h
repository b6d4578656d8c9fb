#pragma once

#include "packages/class_register/grades/ports/i_daily_entry_repository.h"
#include "packages/core/async/commands.h"
#include "packages/core/async/serial_queue.h"

#include <memory>

namespace sorvantik {

// Every daily write of every view (matrix, quick grading, daily entry sheet, seating plan,
// timeline) goes through this one object. Its writes are queued in the order they were asked
// for instead of refusing a second one with WriteBusy: a marker set while a grade pick is still
// being stored must land, not vanish while the form shows it as done.
class DailyEntryCommands : public Commands
{
public:
    explicit DailyEntryCommands(std::shared_ptr<IDailyEntryRepository> repository);

    QCoro::Task<WriteOutcome<>> saveParticipation(CalendarDay date, std::optional<QString> note, QString studentId,
                                                  std::optional<Decimal> value);
    QCoro::Task<WriteOutcome<>> mergeNote(CalendarDay date, QString note, QString studentId);
    QCoro::Task<WriteOutcome<>> deleteParticipation(QString studentId, CalendarDay date);
    QCoro::Task<WriteOutcome<DayWriteReport>> toggleMarker(CalendarDay date, StudentEventType marker,
                                                           QString studentId);
    QCoro::Task<WriteOutcome<>> removeMarker(CalendarDay date, StudentEventType marker, QString studentId);
    QCoro::Task<WriteOutcome<DayWriteReport>> setAbsence(QString studentId, CalendarDay date, AbsenceType type,
                                                         bool activate, std::optional<double> lateMinutes);
    QCoro::Task<WriteOutcome<>> clearAbsence(QString studentId, CalendarDay date);
    QCoro::Task<WriteOutcome<>> clearDay(QString studentId, CalendarDay date);

private:
    using Reporting = std::function<std::pair<DailyEntry, DayWriteReport>(const DailyEntry&)>;

    // The write of a transition without report.
    QCoro::Task<WriteOutcome<>> onDay(QString studentId, CalendarDay date, IDailyEntryRepository::Change change);
    QCoro::Task<WriteOutcome<DayWriteReport>> reporting(QString studentId, CalendarDay date, Reporting change);

    std::shared_ptr<IDailyEntryRepository> m_repository;
    // Shared with the queued runs, which may outlive this object.
    std::shared_ptr<SerialQueue> m_queue = std::make_shared<SerialQueue>();
};

}  // namespace sorvantik
