#pragma once

#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/core/utils/dialogs/i_dialog_helper.h"
#include "packages/observability/fire_in_session.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <type_traits>

namespace sorvantik {

// The one way the app opens dialogs. Every function takes a context: an item of the calling
// page, or an object inside one (a page's view-model); the dialog opens over its window.
class DialogHelper
{
public:
    using Action = std::function<QCoro::Task<void>()>;

    // Opens the dialog: from 600 pixels of window width a centred dialog, below a bottom sheet.
    // Yields the value it was closed with, or none when it was dismissed (Escape, a tap outside,
    // the sheet dragged down, its window gone).
    static QCoro::Task<std::optional<QVariant>> showResponsiveDialog(QObject* context, DialogDescription description);

    // True exactly when the confirm button was pressed; cancelling or dismissing gives false.
    static QCoro::Task<bool> showConfirmDialog(QObject* context, QString title, QString message, QString confirmLabel,
                                               ConfirmDialogOptions options = {});

    // A notice only its button closes: Escape and taps outside do nothing.
    static QCoro::Task<void> showBlockingNotice(QObject* context, QString title, QString message,
                                                QString buttonLabel = QStringLiteral("Verstanden"));

    // Runs the action behind a progress overlay over the context's window and yields its
    // result; the overlay is removed however the action ends, and a failure is passed on.
    template<typename T>
    static QCoro::Task<T> runWithProgress(QObject* context, std::function<QCoro::Task<T>()> action,
                                          std::optional<QString> message = std::nullopt);

    // The callback for a dialog button: none while the dialog around the context is busy (the
    // button is disabled then); otherwise one that marks the dialog busy while the action runs.
    // Outside a dialog the action itself.
    static Action guarded(QObject* context, Action action);

    // A button's action run as `guarded` gives it (nothing while the dialog is busy), not awaited;
    // a failure is logged under `label`.
    static void callGuarded(QObject* button, Action action, QString label);
    // The same for `member` of `object`, which may be gone by the time the action runs.
    template<typename T, typename R>
    static void callGuarded(QObject* button, T* object, QCoro::Task<R> (T::*member)(), QString label);

private:
    class ProgressOverlay
    {
    public:
        ProgressOverlay(QObject* context, const std::optional<QString>& message);
        ~ProgressOverlay();
        ProgressOverlay(const ProgressOverlay&) = delete;
        ProgressOverlay& operator=(const ProgressOverlay&) = delete;

    private:
        QPointer<QObject> m_overlay;
    };
};

template<typename T>
QCoro::Task<T> DialogHelper::runWithProgress(QObject* context, std::function<QCoro::Task<T>()> action,
                                             std::optional<QString> message)
{
    const ProgressOverlay overlay(context, message);
    auto running = action();
    if constexpr (std::is_void_v<T>) {
        co_await running;
    } else {
        T result = co_await running;
        co_return result;
    }
}

namespace detail {

// A parameter, not a lambda capture: the coroutine keeps it however long it runs.
template<typename T, typename R>
QCoro::Task<void> callMember(QPointer<T> object, QCoro::Task<R> (T::*member)())
{
    if (object) {
        auto running = (object.data()->*member)();
        co_await std::move(running);
    }
}

}  // namespace detail

template<typename T, typename R>
void DialogHelper::callGuarded(QObject* button, T* object, QCoro::Task<R> (T::*member)(), QString label)
{
    callGuarded(
        button, [object = QPointer<T>(object), member] { return detail::callMember(object, member); },
        std::move(label));
}

// The dialog kit behind the port the sign-out and the teardown use.
class DialogKit final : public IDialogHelper
{
public:
    QCoro::Task<bool> showConfirmDialog(QObject* context, QString title, QString message, QString confirmLabel,
                                        ConfirmDialogOptions options) override;
    QCoro::Task<void> runWithProgress(QObject* context, std::function<QCoro::Task<void>()> action,
                                      std::optional<QString> message) override;
};

}  // namespace sorvantik
