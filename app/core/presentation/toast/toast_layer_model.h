#pragma once

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/theme/theme.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <qqmlregistration.h>

#include <functional>
#include <memory>

namespace sorvantik {

// Runs one callback after a delay; a new start replaces the pending one. Tests put in their own.
class ToastHoldTimer
{
public:
    virtual ~ToastHoldTimer() = default;
    virtual void start(int milliseconds, std::function<void()> fired) = 0;
    virtual void cancel() = 0;
};

// The state of the toast layer: the request on screen, whether it shows, its colours, icon and
// action, and the hold timer of one-shot toasts. It follows the controller it is given (the
// process-wide one unless a test sets another).
class ToastLayerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sorvantik::Theme* theme READ theme WRITE setTheme NOTIFY themeChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY toastChanged)
    Q_PROPERTY(int appearances READ appearances NOTIFY toastChanged)
    Q_PROPERTY(QString message READ message NOTIFY toastChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY toastChanged)
    Q_PROPERTY(bool hasAction READ hasAction NOTIFY toastChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY toastChanged)
    Q_PROPERTY(QColor background READ background NOTIFY colorsChanged)
    Q_PROPERTY(QColor foreground READ foreground NOTIFY colorsChanged)
    Q_PROPERTY(QString dismissText READ dismissText CONSTANT)

public:
    explicit ToastLayerModel(QObject* parent = nullptr);
    ~ToastLayerModel() override;

    Theme* theme() const { return m_theme; }
    void setTheme(Theme* theme);
    bool shown() const { return m_shown; }
    // Counts the toasts put on screen: each one starts the appear animation anew.
    int appearances() const { return m_appearances; }
    QString message() const { return m_onScreen ? m_onScreen->message : QString(); }
    QString icon() const;
    bool hasAction() const { return m_onScreen && m_onScreen->action.has_value(); }
    QString actionLabel() const { return hasAction() ? m_onScreen->action->label : QString(); }
    QColor background() const;
    QColor foreground() const;
    QString dismissText() const { return QStringLiteral("Schließen"); }

    void setController(ToastController* controller);
    void setHoldTimer(std::unique_ptr<ToastHoldTimer> timer);
    // Whether the platform asks for accessible navigation; by default while an assistive
    // technology is active.
    void setAccessibleNavigation(std::function<bool()> active) { m_accessibleNavigation = std::move(active); }

    // The space below the pill. On wide windows it stays clear of a floating action button in the
    // bottom right corner (56 high, 24 from the edge), as toasts sit above such a button.
    Q_INVOKABLE static qreal bottomGap(const QString& windowClass);

    // After the layer's first frame: sticky toasts raised before it existed show now.
    Q_INVOKABLE void layerReady();
    // The action button: the toast is dismissed first, then the action runs.
    Q_INVOKABLE void pressAction();
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void themeChanged();
    void toastChanged();
    void colorsChanged();

private:
    void follow();
    void showCurrent();
    void hide();

    QPointer<ToastController> m_controller;
    QMetaObject::Connection m_subscription;
    QPointer<Theme> m_theme;
    QMetaObject::Connection m_themeConnection;
    std::unique_ptr<ToastHoldTimer> m_timer;
    std::function<bool()> m_accessibleNavigation;
    std::optional<ToastRequest> m_onScreen;
    bool m_shown = false;
    int m_appearances = 0;
};

}  // namespace sorvantik
