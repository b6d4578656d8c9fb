#pragma once

#include "packages/core/async/watchable_value.h"

#include <QObject>
#include <QTimer>
#include <qqmlregistration.h>

#include <functional>

namespace sorvantik {

// The process-wide signal that a reloadable build is ready. Nothing raises it in the desktop
// program, which cannot reload itself; the notice still follows it.
WatchableValue<bool>& swUpdateSignal();

// The update-ready notice above the page stack: with a session open it shows a bar with
// "Neu laden"; without one it reloads at once; when the session ends while the bar shows, it
// reloads half a second later if no session came back.
class SwUpdateNoticeModel : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SwUpdateNoticeModel)
    Q_PROPERTY(bool bannerShown READ bannerShown NOTIFY bannerShownChanged)
    Q_PROPERTY(bool sessionOpen READ sessionOpen WRITE setSessionOpen NOTIFY sessionOpenChanged)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString reloadLabel READ reloadLabel CONSTANT)
    Q_PROPERTY(QString iconGlyph READ iconGlyph CONSTANT)

public:
    static constexpr int kSessionEndDelayMs = 500;

    explicit SwUpdateNoticeModel(QObject* parent = nullptr);
    ~SwUpdateNoticeModel() override;

    bool bannerShown() const { return m_bannerShown; }
    bool sessionOpen() const { return m_sessionOpen; }
    QString text() const { return QStringLiteral("Eine neue Version ist verfügbar."); }
    QString reloadLabel() const { return QStringLiteral("Neu laden"); }
    // The update icon where its font is missing.
    QString iconGlyph() const { return QStringLiteral("\u2B07"); }
    void setSessionOpen(bool open);

    // What reloading means on this platform: nothing on the desktop.
    void setReloadHook(std::function<void()> hook) { m_reload = std::move(hook); }

    // "Neu laden"
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void bannerShownChanged();
    void sessionOpenChanged();

private:
    void handleSignal();
    void setBannerShown(bool shown);

    bool m_bannerShown = false;
    bool m_sessionOpen = false;
    std::function<void()> m_reload = [] {};
    QTimer m_sessionEndTimer;
    WatchableValue<bool>::Listener m_listener;
};

}  // namespace sorvantik
