#pragma once

#include "app/core/presentation/toast/i_toast_sink.h"
#include "app/core/presentation/toast/toast_request.h"

#include <QList>
#include <QObject>

#include <optional>

namespace sorvantik {

// The toasts of the process: the current request, and the sticky requests (most recent first)
// that come back after a one-shot toast has passed over them. Every assignment of the current
// request is announced, also of the request already current. UI thread only.
class ToastController : public QObject, public IToastSink
{
    Q_OBJECT

public:
    static ToastController& instance();
    explicit ToastController(QObject* parent = nullptr);

    const std::optional<ToastRequest>& current() const { return m_current; }
    const QList<ToastRequest>& sticky() const { return m_sticky; }

    void show(ToastKind kind, const QString& message, std::optional<ToastAction> action = std::nullopt) override;
    void showUntilDismissed(ToastKind kind, const QString& message, std::optional<ToastAction> action,
                            NoticeTopic topic, std::optional<QString> subject = std::nullopt) override;
    void withdraw(NoticeTopic topic, const std::optional<QString>& subject = std::nullopt) override;
    void withdrawAll() override;
    void dismiss();
    void showError(const QString& message) override { show(ToastKind::error, message); }
    // The layer's word that a one-shot toast's hold time is over: true when a waiting sticky
    // toast has become current in its place.
    bool passingEnded(const ToastRequest& request);
    // Makes the most recent sticky toast current again (a layer that starts late shows it).
    void resurface();

Q_SIGNALS:
    void currentAssigned();

private:
    void assign(std::optional<ToastRequest> request);

    std::optional<ToastRequest> m_current;
    int m_serial = 0;
    QList<ToastRequest> m_sticky;
};

// The names under which the rest of the app raises toasts.
namespace SnackbarHelper {
void showSuccess(const QString& message, std::optional<ToastAction> action = std::nullopt);
void showError(const QString& message);
void showInfo(const QString& message, std::optional<ToastAction> action = std::nullopt);
}  // namespace SnackbarHelper

}  // namespace sorvantik
