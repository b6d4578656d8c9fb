#pragma once

#include "app/core/result/write_outcome_feedback.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/core/utils/mounted.h"
#include "packages/core/async/write_outcome.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace sorvantik {

// Whether the dialog is still shown: it lives, and neither closed nor closing.
inline bool dialogStillOpen(const QPointer<DialogFrameModel>& dialog)
{
    return dialog && !dialog->isFinished() && !dialog->result().has_value();
}

// The one way a dialog ends its write: it closes only when the write took effect (then onOk
// runs); a busy, refused or failed write leaves it open with its values and is reported over
// the opening view. A dialog closed meanwhile gets nothing. Answers whether the write took effect.
// The dialog's save receives its frame from the actions' QML (`dialog`) and hands it here.
template<typename T>
bool settleDialogWrite(const QPointer<DialogFrameModel>& dialog, QObject* opener, const WriteOutcome<T>& outcome,
                       const QString& failureMessage = defaultWriteFailureMessage,
                       const std::function<void()>& onOk = {})
{
    if (!dialogStillOpen(dialog)) {
        return isWriteOk(outcome);
    }
    if (!isWriteOk(outcome)) {
        handleWriteOutcome(opener, outcome, failureMessage);
        return false;
    }
    dialog->close(true);
    if (onOk && opener != nullptr && isMounted(opener)) {
        onOk();
    }
    return true;
}

// The same end for a dialog that says a refused or failed write in its own error text (it gets
// writeOutcomeFeedback's text) instead of over the page; busy says nothing. Closes only on ok.
template<typename T>
bool settleDialogWriteInPlace(const QPointer<DialogFrameModel>& dialog, const WriteOutcome<T>& outcome,
                              const std::function<void(const QString&)>& showError,
                              const QString& failureMessage = defaultWriteFailureMessage)
{
    if (!dialogStillOpen(dialog)) {
        return isWriteOk(outcome);
    }
    if (!isWriteOk(outcome)) {
        if (const std::optional<QString> text = writeOutcomeFeedback(outcome, failureMessage)) {
            showError(*text);
        }
        return false;
    }
    dialog->close(true);
    return true;
}

// The same end for a write that answers with its own error text (none: it took effect), said in the
// dialog.
inline bool settleDialogWriteInPlace(const QPointer<DialogFrameModel>& dialog, const std::optional<QString>& error,
                                     const std::function<void(const QString&)>& showError)
{
    if (!dialogStillOpen(dialog)) {
        return !error;
    }
    if (error) {
        showError(*error);
        return false;
    }
    dialog->close(true);
    return true;
}

}  // namespace sorvantik
