#pragma once

#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "packages/core/async/write_outcome.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

namespace sorvantik {

inline const QString scheduleOverlapText =
    QStringLiteral("Überschneidet sich mit einer bestehenden Stunde dieser Klasse.");
inline const QString scheduleBusyText =
    QStringLiteral("Eine andere Änderung am Stundenplan läuft noch – bitte gleich noch einmal.");

// The error toast's text for a refused lesson write: the collision, else `otherwise`.
QString scheduleFailureText(const WriteOutcome<>& outcome, const QString& otherwise);

// A lesson dialog's write: closed when it took effect, else open with the read-only notice or
// the failure's toast; a busy command stays silent, since the dialog is still there to try again.
void settleScheduleDialogWrite(const QPointer<DialogFrameModel>& dialog, QObject* opener, const WriteOutcome<>& outcome,
                               const QString& otherwise);

// A write started after the menu (or its delete dialog) closed: the usual feedback while the
// screen is shown, and a word when another change was still running, since nothing is left open
// to try again from.
QCoro::Task<void> reportScheduleWrite(QPointer<QObject> screen, QCoro::Task<WriteOutcome<>> pending);

}  // namespace sorvantik
