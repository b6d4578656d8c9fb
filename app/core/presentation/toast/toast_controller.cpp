/*
 * Decides which toast is current. Every change goes through assign(), which stores the request and
 * then announces it. Sticky requests are also kept in a list, newest first; the current one is a
 * copy of its list entry, tied to it by the serial. When a toast leaves, the head of that list
 * takes its place.
 */
#include "app/core/presentation/toast/toast_controller.h"

#include <QCoreApplication>

namespace sorvantik {

ToastController& ToastController::instance()
{
    // Created at first use and kept for the process.
    static ToastController* controller = new ToastController(QCoreApplication::instance());
    return *controller;
}

ToastController::ToastController(QObject* parent)
    : QObject(parent)
{
}

void ToastController::show(ToastKind kind, const QString& message, std::optional<ToastAction> action)
{
    assign(ToastRequest{kind, message, ++m_serial, std::move(action), false, std::nullopt, std::nullopt});
}

void ToastController::showUntilDismissed(ToastKind kind, const QString& message, std::optional<ToastAction> action,
                                         NoticeTopic topic, std::optional<QString> subject)
{
    ToastRequest request{kind, message, ++m_serial, std::move(action), true, topic, std::move(subject)};
    // Two absent subjects compare equal, so a topic raised without a subject has one entry at
    // most.
    m_sticky.removeIf([&](const ToastRequest& r) { return r.topic == topic && r.subject == request.subject; });
    m_sticky.prepend(request);
    assign(std::move(request));
}

void ToastController::withdraw(NoticeTopic topic, const std::optional<QString>& subject)
{
    // Without a subject the whole topic matches.
    const auto matches = [&](const ToastRequest& r) { return r.topic == topic && (!subject || r.subject == subject); };
    m_sticky.removeIf(matches);
    // A one-shot on screen is left alone, even when sticky toasts waiting beneath it are removed.
    if (m_current && m_current->sticky && matches(*m_current)) {
        assign(m_sticky.isEmpty() ? std::nullopt : std::optional<ToastRequest>(m_sticky.first()));
    }
}

void ToastController::withdrawAll()
{
    m_sticky.clear();
    if (m_current && m_current->sticky) {
        assign(std::nullopt);
    }
}

void ToastController::dismiss()
{
    if (m_current && m_current->sticky) {
        const int serial = m_current->serial;
        // The entry has to go first, or the line below would bring back the toast just dismissed.
        m_sticky.removeIf([serial](const ToastRequest& r) { return r.serial == serial; });
    }
    assign(m_sticky.isEmpty() ? std::nullopt : std::optional<ToastRequest>(m_sticky.first()));
}

// False leaves the current request unchanged, and the layer then hides the pill itself.
bool ToastController::passingEnded(const ToastRequest& request)
{
    // A newer toast may have replaced this one before its hold ended; the serial tells them apart.
    if (request.sticky || !m_current || m_current->serial != request.serial) {
        return false;
    }
    if (m_sticky.isEmpty()) {
        return false;
    }
    assign(m_sticky.first());
    return true;
}

void ToastController::resurface()
{
    if (!m_sticky.isEmpty()) {
        assign(m_sticky.first());
    }
}

void ToastController::assign(std::optional<ToastRequest> request)
{
    // Stored before the signal, because listeners read current() while handling it.
    m_current = std::move(request);
    Q_EMIT currentAssigned();
}

namespace SnackbarHelper {

void showSuccess(const QString& message, std::optional<ToastAction> action)
{
    ToastController::instance().show(ToastKind::success, message, std::move(action));
}

void showError(const QString& message)
{
    ToastController::instance().show(ToastKind::error, message);
}

void showInfo(const QString& message, std::optional<ToastAction> action)
{
    ToastController::instance().show(ToastKind::info, message, std::move(action));
}

}  // namespace SnackbarHelper

}  // namespace sorvantik
