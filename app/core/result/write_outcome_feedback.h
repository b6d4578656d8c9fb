#pragma once

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/utils/mounted.h"
#include "packages/core/async/write_outcome.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace sorvantik {

inline const QString defaultWriteFailureMessage = QStringLiteral("Speichern fehlgeschlagen.");
inline const QString readonlyWriteNotice =
    QStringLiteral("Nur-Lese-Modus – Bearbeiten ist gesperrt (AGB-Zustimmung fehlt).");

// The text to show for an outcome, or none.
template<typename T>
std::optional<QString> writeOutcomeFeedback(const WriteOutcome<T>& outcome,
                                            const QString& failureMessage = defaultWriteFailureMessage)
{
    if (std::holds_alternative<WriteReadonly>(outcome)) {
        return readonlyWriteNotice;
    }
    if (std::holds_alternative<WriteFailure>(outcome)) {
        return failureMessage;
    }
    return std::nullopt;
}

// The read-only notice as an information toast with "Zum Konto", which opens the account page
// with the router of the context's page (defined beside the account action, in
// app/core/access/feedback).
void showReadonlyWriteNotice(QObject* context);

// Shows the outcome's toast (an error toast for a failure, the read-only notice, nothing for ok
// and busy) and answers whether the write took effect.
template<typename T>
bool handleWriteOutcome(QObject* context, const WriteOutcome<T>& outcome,
                        const QString& failureMessage = defaultWriteFailureMessage,
                        const std::function<void()>& onOk = {})
{
    const std::optional<QString> text = writeOutcomeFeedback(outcome, failureMessage);
    if (isWriteOk(outcome)) {
        if (onOk) {
            onOk();
        }
        return true;
    }
    if (std::holds_alternative<WriteReadonly>(outcome)) {
        showReadonlyWriteNotice(context);
    } else if (std::holds_alternative<WriteFailure>(outcome)) {
        ToastController::instance().show(ToastKind::error, *text);
    }
    return false;
}

// Awaits the pending outcome and handles it. A context whose page is no longer mounted
// meanwhile (gone, or its page no longer shown) gets no feedback.
template<typename T>
QCoro::Task<bool> bindOutcome(QObject* context, QCoro::Task<WriteOutcome<T>> pending, QString failureMessage)
{
    const QPointer<QObject> guarded = context;
    const WriteOutcome<T> outcome = co_await pending;
    if (!guarded || !isMounted(guarded.data())) {
        co_return isWriteOk(outcome);
    }
    co_return handleWriteOutcome(guarded.data(), outcome, failureMessage);
}

}  // namespace sorvantik
