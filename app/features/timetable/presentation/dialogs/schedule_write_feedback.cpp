/*
 * Turns the outcome of a timetable write into feedback for the user. An overlap gets its own text
 * and any other failure the caller's; both dialogs still open and writes started after a menu
 * closed are served here.
 */
#include "app/features/timetable/presentation/dialogs/schedule_write_feedback.h"

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/result/dialog_write.h"
#include "packages/timetable/schedule_overlap_exception.h"

namespace sorvantik {

QString scheduleFailureText(const WriteOutcome<>& outcome, const QString& otherwise)
{
    const auto* failure = std::get_if<WriteFailure>(&outcome);
    if (failure == nullptr || !failure->error) {
        return otherwise;
    }
    // Rethrowing is how the type behind a std::exception_ptr is found. A null pointer was turned
    // away above, since it must not be rethrown.
    try {
        std::rethrow_exception(failure->error);
    } catch (const ScheduleOverlapException&) {
        return scheduleOverlapText;
    } catch (...) {
        return otherwise;
    }
}

void settleScheduleDialogWrite(const QPointer<DialogFrameModel>& dialog, QObject* opener, const WriteOutcome<>& outcome,
                               const QString& otherwise)
{
    settleDialogWrite(dialog, opener, outcome, scheduleFailureText(outcome, otherwise));
}

QCoro::Task<void> reportScheduleWrite(QPointer<QObject> screen, QCoro::Task<WriteOutcome<>> pending)
{
    const WriteOutcome<> outcome = co_await std::move(pending);
    // Tested after the write has finished: a vanished screen silences the feedback but does not
    // stop the write.
    if (!screen || !isMounted(screen.data())) {
        co_return;
    }
    if (std::holds_alternative<WriteBusy>(outcome)) {
        SnackbarHelper::showInfo(scheduleBusyText);
        co_return;
    }
    handleWriteOutcome(screen.data(), outcome);
}

}  // namespace sorvantik
