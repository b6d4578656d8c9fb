/*
 * Puts a question in front of a destructive write, then runs the write and settles the dialog with
 * its outcome. A refusal, or a dialog or opener that is gone, ends it without calling the write.
 */
#include "app/features/grades/presentation/dialogs/confirmed_dialog_write.h"

#include "app/core/result/dialog_write.h"
#include "app/core/utils/dialogs/dialog_helper.h"

namespace sorvantik {

QCoro::Task<void> confirmedDialogWrite(QPointer<DialogFrameModel> dialog, QPointer<QObject> opener, QString title,
                                       QString message, QString confirmLabel, DialogWrite write, bool withProgress)
{
    if (!dialogStillOpen(dialog) || !opener) {
        co_return;
    }
    ConfirmDialogOptions options;
    options.isDestructive = true;
    const bool confirmed =
        co_await DialogHelper::showConfirmDialog(opener.data(), title, message, confirmLabel, options);
    // Checked again because the dialog or the opener may have disappeared while the question was
    // open.
    if (!confirmed || !dialogStillOpen(dialog) || !opener) {
        co_return;
    }
    WriteOutcome<> outcome = WriteBusy{};
    if (withProgress) {
        outcome = co_await DialogHelper::runWithProgress<WriteOutcome<>>(opener.data(), write);
    } else {
        auto writing = write();
        outcome = co_await std::move(writing);
    }
    settleDialogWrite(dialog, opener.data(), outcome);
}

}  // namespace sorvantik
