/*
 * Turns the controller's current request into what the pill displays. Each announcement arrives in
 * follow(), which either hides the pill or puts the request on screen and, for a one-shot, starts
 * its hold. When the hold ends, the controller is asked first whether a sticky toast takes over;
 * only if none does is the pill hidden. The model keeps its own copy of the request, so the
 * content outlives the controller's.
 */
#include "app/core/presentation/toast/toast_layer_model.h"

#include "app/core/theme/material_icon.h"

#include <QAccessible>

namespace sorvantik {

namespace {

class QtHoldTimer final : public ToastHoldTimer
{
public:
    QtHoldTimer() { m_timer.setSingleShot(true); }
    void start(int milliseconds, std::function<void()> fired) override
    {
        // Drops the earlier connection; otherwise one timeout would run both the old and the new
        // callback.
        cancel();
        m_connection = QObject::connect(&m_timer, &QTimer::timeout, std::move(fired));
        m_timer.start(milliseconds);
    }
    void cancel() override
    {
        m_timer.stop();
        QObject::disconnect(m_connection);
    }

private:
    QTimer m_timer;
    QMetaObject::Connection m_connection;
};

}  // namespace

ToastLayerModel::ToastLayerModel(QObject* parent)
    : QObject(parent)
    , m_timer(std::make_unique<QtHoldTimer>())
    , m_accessibleNavigation([] { return QAccessible::isActive(); })
{
    // Only subscribes: a toast that is already current is not shown until layerReady().
    setController(&ToastController::instance());
}

ToastLayerModel::~ToastLayerModel()
{
    m_timer->cancel();
    disconnect(m_subscription);
}

void ToastLayerModel::setTheme(Theme* theme)
{
    if (theme == m_theme) {
        return;
    }
    // Otherwise the previous theme would go on triggering colour changes here.
    disconnect(m_themeConnection);
    m_theme = theme;
    if (m_theme) {
        m_themeConnection = connect(m_theme, &Theme::colorsChanged, this, &ToastLayerModel::colorsChanged);
    }
    Q_EMIT themeChanged();
    Q_EMIT colorsChanged();
}

void ToastLayerModel::setController(ToastController* controller)
{
    disconnect(m_subscription);
    m_controller = controller;
    if (m_controller) {
        m_subscription = connect(m_controller, &ToastController::currentAssigned, this, &ToastLayerModel::follow);
    }
}

void ToastLayerModel::setHoldTimer(std::unique_ptr<ToastHoldTimer> timer)
{
    // The old timer's pending callback is dropped with it. The new timer must not be null, as it
    // is used without a check.
    m_timer->cancel();
    m_timer = std::move(timer);
}

QString ToastLayerModel::icon() const
{
    if (!m_onScreen) {
        return {};
    }
    switch (m_onScreen->kind) {
    case ToastKind::success:
        return iconText(materialIcon<"check_circle">());
    case ToastKind::error:
        return iconText(materialIcon<"error">());
    case ToastKind::info:
        return iconText(materialIcon<"info">());
    }
    return {};
}

QColor ToastLayerModel::background() const
{
    if (!m_theme || !m_onScreen) {
        return Qt::transparent;
    }
    const ThemeData& theme = m_theme->shown();
    switch (m_onScreen->kind) {
    case ToastKind::success:
        return toQColor(AppTheme::statusColors(theme).success);
    case ToastKind::error:
        return toQColor(theme.scheme.error);
    case ToastKind::info:
        return toQColor(AppTheme::statusColors(theme).info);
    }
    return Qt::transparent;
}

QColor ToastLayerModel::foreground() const
{
    if (m_theme && m_onScreen && m_onScreen->kind == ToastKind::error) {
        return toQColor(m_theme->shown().scheme.onError);
    }
    return Qt::white;
}

qreal ToastLayerModel::bottomGap(const QString& windowClass)
{
    // Centred on compact windows, where no floating button shares the corner.
    constexpr qreal edge = 24;
    constexpr qreal floatingButton = 56;
    constexpr qreal apart = 16;
    // 24 on compact windows, otherwise 24 + 56 + 16 = 96.
    return windowClass == QLatin1String("compact") ? edge : edge + floatingButton + apart;
}

void ToastLayerModel::layerReady()
{
    if (!m_controller || m_controller->sticky().isEmpty()) {
        return;
    }
    const ToastRequest& first = m_controller->sticky().first();
    // Already current, so it is shown directly without a new announcement. In other cases
    // resurface() assigns it, and the signal leads back to showCurrent().
    if (m_controller->current() && m_controller->current()->serial == first.serial) {
        showCurrent();
    } else {
        m_controller->resurface();
    }
}

void ToastLayerModel::pressAction()
{
    if (!m_onScreen || !m_onScreen->action) {
        return;
    }
    // Copied, because dismiss() can put the next toast into m_onScreen before the action runs.
    const std::function<void()> action = m_onScreen->action->onPressed;
    if (m_controller) {
        m_controller->dismiss();
    }
    if (action) {
        action();
    }
}

void ToastLayerModel::dismiss()
{
    if (m_controller) {
        m_controller->dismiss();
    }
}

void ToastLayerModel::follow()
{
    if (!m_controller || !m_controller->current()) {
        m_timer->cancel();
        hide();
        return;
    }
    showCurrent();
}

void ToastLayerModel::showCurrent()
{
    // A copy for the callback below, which must report this very request even if another has
    // become current by then.
    const ToastRequest request = *m_controller->current();
    m_onScreen = request;
    m_shown = true;
    ++m_appearances;
    // A hold left over from the previous toast must not end this one.
    m_timer->cancel();
    Q_EMIT toastChanged();
    Q_EMIT colorsChanged();
    if (request.sticky) {
        return;
    }
    const std::optional<int> hold =
        toastHold(request.kind, request.message, request.action.has_value(), m_accessibleNavigation());
    // No hold time: the toast stays until it is dismissed or replaced.
    if (!hold) {
        return;
    }
    // The callback may outlive the model, so it checks this pointer before using it.
    QPointer<ToastLayerModel> self(this);
    m_timer->start(*hold, [self, request] {
        if (!self || !self->m_controller) {
            return;
        }
        // On true the sticky toast is already on screen, since the controller's signal ran
        // follow() during the call; hiding now would remove it.
        if (!self->m_controller->passingEnded(request)) {
            self->hide();
        }
    });
}

void ToastLayerModel::hide()
{
    // Avoids a second change signal when the pill is already hidden.
    if (!m_shown) {
        return;
    }
    // The text stays while the pill fades out; a toast that arrives meanwhile takes its place.
    m_shown = false;
    Q_EMIT toastChanged();
}

}  // namespace sorvantik
