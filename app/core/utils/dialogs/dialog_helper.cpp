#include "app/core/utils/dialogs/dialog_helper.h"

#include "app/core/utils/dialogs/dialog_message_model.h"
#include "app/core/utils/focus_return.h"
#include "app/core/utils/mounted.h"
#include "packages/core/app_error.h"

#include <QCoroSignal>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace sorvantik {

namespace {

QUrl kitFile(const char* name)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Utils/") + QLatin1String(name));
}

// The window's content item, which the kit's popups hang from, and the engine to build them
// with; null when the context is not shown (nor being made for a window, see windowOf).
QQuickItem* hostOf(QObject* context, QQmlEngine** engine)
{
    QQuickWindow* window = windowOf(context);
    // Items a control makes in C++ (a page's content item) have no engine of their own: the
    // nearest object QML made has it.
    *engine = nullptr;
    for (const QObject* object = context; object != nullptr && *engine == nullptr; object = object->parent()) {
        *engine = qmlEngine(object);
    }
    if (*engine == nullptr || window == nullptr) {
        return nullptr;
    }
    return window->contentItem();
}

QObject* createPopup(QQmlEngine& engine, QQuickItem* host, const QUrl& file, QVariantMap properties)
{
    QQmlComponent component(&engine, file);
    if (!component.isReady()) {
        throw StateError(QStringLiteral("Der Dialog ließ sich nicht öffnen: ") + component.errorString());
    }
    properties.insert(QStringLiteral("parent"), QVariant::fromValue(host));
    QObject* popup = component.createWithInitialProperties(properties);
    if (popup == nullptr) {
        throw StateError(QStringLiteral("Der Dialog ließ sich nicht öffnen: ") + component.errorString());
    }
    popup->setParent(host);
    new FocusReturn(*host->window(), *popup);
    QMetaObject::invokeMethod(popup, "open");
    return popup;
}

// One open dialog: its frame over the window and its state. When the handle goes, the frame is
// closed and deleted, and its state after it (the frame's bindings read it until the end), which
// deletes the objects the dialog owns.
class OpenDialog
{
public:
    OpenDialog(QObject* context, DialogDescription description)
    {
        QQmlEngine* engine = nullptr;
        QQuickItem* host = hostOf(context, &engine);
        const double windowWidth = host != nullptr ? host->window()->width() : 0;
        m_model = std::make_unique<DialogFrameModel>(std::move(description), windowWidth);
        if (host == nullptr) {
            throw StateError(QStringLiteral("Der Dialog braucht ein angezeigtes Element."));
        }
        m_frame = createPopup(*engine, host, kitFile("DialogFrame.qml"),
                              {{QStringLiteral("frame"), QVariant::fromValue(m_model.get())}});
        QObject::connect(m_frame, &QObject::destroyed, m_model.get(), &DialogFrameModel::abandon);
    }
    ~OpenDialog()
    {
        if (m_frame) {
            QObject::disconnect(m_frame, &QObject::destroyed, m_model.get(), nullptr);
            QMetaObject::invokeMethod(m_frame, "close");
            m_model.release()->setParent(m_frame);
            m_frame->deleteLater();
        }
    }
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;

    DialogFrameModel& model() const { return *m_model; }

private:
    std::unique_ptr<DialogFrameModel> m_model;
    QPointer<QObject> m_frame;
};

QCoro::Task<void> runGuarded(QPointer<DialogScope> scope, DialogHelper::Action action)
{
    scope->setBusy(true);
    // The dialog is free again when the action ends, also when the button went meanwhile (a row
    // of a list it wrote to was replaced): else every guarded button would stay disabled.
    try {
        auto running = action();
        co_await running;
    } catch (...) {
        if (scope) {
            scope->setBusy(false);
        }
        throw;
    }
    if (scope) {
        scope->setBusy(false);
    }
}

}  // namespace

QCoro::Task<std::optional<QVariant>> DialogHelper::showResponsiveDialog(QObject* context, DialogDescription description)
{
    const OpenDialog dialog(context, std::move(description));
    if (!dialog.model().isFinished()) {
        auto closed = qCoro(&dialog.model(), &DialogFrameModel::finished);
        co_await closed;
    }
    co_return dialog.model().result();
}

QCoro::Task<bool> DialogHelper::showConfirmDialog(QObject* context, QString title, QString message,
                                                  QString confirmLabel, ConfirmDialogOptions options)
{
    auto* texts = new DialogMessageModel(std::move(message), std::move(confirmLabel), options.cancelLabel);
    DialogDescription description;
    description.title = std::move(title);
    description.content = kitFile("DialogMessage.qml");
    description.actions = kitFile(options.isDestructive ? "DestructiveConfirmActions.qml" : "ConfirmActions.qml");
    description.model = texts;
    description.options.disposeOnClose = {texts};
    auto shown = showResponsiveDialog(context, std::move(description));
    const std::optional<QVariant> value = co_await shown;
    co_return value.has_value() && value->toBool();
}

QCoro::Task<void> DialogHelper::showBlockingNotice(QObject* context, QString title, QString message,
                                                   QString buttonLabel)
{
    auto* texts = new DialogMessageModel(std::move(message), std::move(buttonLabel));
    DialogDescription description;
    description.title = std::move(title);
    description.content = kitFile("DialogMessage.qml");
    description.actions = kitFile("NoticeActions.qml");
    description.model = texts;
    description.options.barrierDismissible = false;
    description.options.closesOnEscape = false;
    description.options.disposeOnClose = {texts};
    auto shown = showResponsiveDialog(context, std::move(description));
    co_await shown;
}

DialogHelper::Action DialogHelper::guarded(QObject* context, Action action)
{
    DialogScope* scope = DialogScope::of(context);
    if (scope == nullptr) {
        return action;
    }
    if (scope->busy()) {
        return {};
    }
    return [scope = QPointer<DialogScope>(scope), action = std::move(action)] { return runGuarded(scope, action); };
}

void DialogHelper::callGuarded(QObject* button, Action action, QString label)
{
    if (const Action run = guarded(button, std::move(action))) {
        detach(run(), LogArea::ui, std::move(label));
    }
}

DialogHelper::ProgressOverlay::ProgressOverlay(QObject* context, const std::optional<QString>& message)
{
    QQmlEngine* engine = nullptr;
    QQuickItem* host = hostOf(context, &engine);
    if (host == nullptr) {
        // Nothing is shown to put the overlay over; the action still runs.
        return;
    }
    m_overlay = createPopup(*engine, host, kitFile("ProgressOverlay.qml"),
                            {{QStringLiteral("message"), message.value_or(QString())},
                             {QStringLiteral("showsCard"), message.has_value() && !message->isEmpty()}});
}

DialogHelper::ProgressOverlay::~ProgressOverlay()
{
    if (m_overlay) {
        QMetaObject::invokeMethod(m_overlay, "close");
        m_overlay->deleteLater();
    }
}

QCoro::Task<bool> DialogKit::showConfirmDialog(QObject* context, QString title, QString message, QString confirmLabel,
                                               ConfirmDialogOptions options)
{
    return DialogHelper::showConfirmDialog(context, std::move(title), std::move(message), std::move(confirmLabel),
                                           std::move(options));
}

QCoro::Task<void> DialogKit::runWithProgress(QObject* context, std::function<QCoro::Task<void>()> action,
                                             std::optional<QString> message)
{
    return DialogHelper::runWithProgress<void>(context, std::move(action), std::move(message));
}

}  // namespace sorvantik
