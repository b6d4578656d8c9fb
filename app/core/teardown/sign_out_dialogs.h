#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace sorvantik {

// The two dialogs of the dialog kit that sign-out and reset need: a confirmation and a blocking
// progress overlay. `context` is an object of the calling page. The kit implements it.
class ISignOutDialogs
{
public:
    virtual ~ISignOutDialogs() = default;
    // True exactly when the confirm button was pressed.
    virtual QCoro::Task<bool> showConfirmDialog(QObject* context, QString title, QString message, QString confirmLabel,
                                                QString cancelLabel, bool isDestructive) = 0;
    // Runs the action behind an overlay that cannot be dismissed; passes its failure on.
    virtual QCoro::Task<void> runWithProgress(QObject* context, std::function<QCoro::Task<void>()> action,
                                              std::optional<QString> message) = 0;
};

}  // namespace sorvantik
