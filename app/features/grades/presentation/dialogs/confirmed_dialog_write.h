#pragma once

#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "packages/core/async/write_outcome.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace sorvantik {

using DialogWrite = std::function<QCoro::Task<WriteOutcome<>>()>;

// A grade dialog's delete action: asks the destructive question over the opener; on yes, and only
// while the dialog is still shown, runs the write (behind the progress overlay when asked) and
// settles the dialog with its outcome: closed when it took effect, else open with the reason
// shown over the opener.
QCoro::Task<void> confirmedDialogWrite(QPointer<DialogFrameModel> dialog, QPointer<QObject> opener, QString title,
                                       QString message, QString confirmLabel, DialogWrite write,
                                       bool withProgress = false);

}  // namespace sorvantik
