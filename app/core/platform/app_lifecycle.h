#pragma once

#include "packages/core/async/stream.h"

#include <QObject>
#include <QPointer>

class QWindow;

namespace sorvantik {

// Where the app stands on the desktop. `hidden`: its window is minimised or hidden (or the
// system reports the app hidden or suspended); `inactive`: visible but without focus;
// `resumed`: visible and focused. Returning to `resumed` is the app's return to the foreground.
enum class AppLifecycleState { resumed, inactive, hidden };

QString toString(AppLifecycleState state);

// The one source of lifecycle changes; device lock, resume work and the update notice listen to
// it. Every change is delivered once, in order; an unchanged state is not repeated.
class AppLifecycle
{
public:
    virtual ~AppLifecycle() = default;

    AppLifecycleState state() const noexcept { return m_state; }
    Stream<AppLifecycleState> changes() const { return m_changes.stream(); }

protected:
    explicit AppLifecycle(AppLifecycleState initial)
        : m_state(initial)
    {
    }
    void report(AppLifecycleState state);

private:
    AppLifecycleState m_state;
    StreamController<AppLifecycleState> m_changes;
};

// Follows the main window (shown, minimised, focused) and the application state Qt reports.
class WindowAppLifecycle final : public QObject, public AppLifecycle
{
    Q_OBJECT

public:
    explicit WindowAppLifecycle(QWindow& window);

    // The state these facts describe; the most withdrawn one wins.
    static AppLifecycleState derive(bool windowVisible, bool windowMinimised, bool windowActive,
                                    Qt::ApplicationState applicationState);

private:
    void update();

    QPointer<QWindow> m_window;
};

}  // namespace sorvantik
