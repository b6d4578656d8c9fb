#pragma once

#include "app/core/utils/action_labels.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace sorvantik {

struct ConfirmDialogOptions
{
    QString cancelLabel = ActionLabels::cancel();
    // The confirm button becomes a destructive text button apart from the others, and the first
    // focus goes to the cancel button.
    bool isDestructive = false;
};

// What the sign-out and the teardown need of the dialogs: a confirmation and a blocking
// progress overlay. `DialogKit` is the real one; tests put in their own.
class IDialogHelper
{
public:
    virtual ~IDialogHelper() = default;
    // True exactly when the confirm button was pressed.
    virtual QCoro::Task<bool> showConfirmDialog(QObject* context, QString title, QString message, QString confirmLabel,
                                                ConfirmDialogOptions options) = 0;
    // Runs the action behind an overlay that cannot be dismissed, removes the overlay however the
    // action ended, and passes its failure on.
    virtual QCoro::Task<void> runWithProgress(QObject* context, std::function<QCoro::Task<void>()> action,
                                              std::optional<QString> message) = 0;
};

}  // namespace sorvantik
