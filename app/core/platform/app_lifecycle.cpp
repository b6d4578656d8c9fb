/*
 * Turns what Qt reports about the window and the application into one lifecycle state and
 * publishes it when it differs from the last. The constructor derives the starting state before it
 * connects signals, so that state is not sent as a change. Later, four signals lead to update,
 * which derives the state afresh and hands it to report.
 */
#include "app/core/platform/app_lifecycle.h"

#include <QGuiApplication>
#include <QWindow>

namespace sorvantik {

QString toString(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::resumed:
        return QStringLiteral("resumed");
    case AppLifecycleState::inactive:
        return QStringLiteral("inactive");
    case AppLifecycleState::hidden:
        return QStringLiteral("hidden");
    }
    return {};
}

void AppLifecycle::report(AppLifecycleState state)
{
    if (state == m_state) {
        return;
    }
    // Stored before the stream is fed, so state() already gives the new value when a listener
    // runs.
    m_state = state;
    m_changes.add(state);
}

AppLifecycleState WindowAppLifecycle::derive(bool windowVisible, bool windowMinimised, bool windowActive,
                                             Qt::ApplicationState applicationState)
{
    // Tested first so that hidden wins: a minimised window in an active application gives hidden,
    // not inactive.
    if (!windowVisible || windowMinimised || applicationState == Qt::ApplicationHidden
        || applicationState == Qt::ApplicationSuspended) {
        return AppLifecycleState::hidden;
    }
    if (!windowActive || applicationState == Qt::ApplicationInactive) {
        return AppLifecycleState::inactive;
    }
    return AppLifecycleState::resumed;
}

namespace {

AppLifecycleState stateOf(const QWindow& window)
{
    return WindowAppLifecycle::derive(window.isVisible(), (window.windowStates() & Qt::WindowMinimized) != 0,
                                      window.isActive(), QGuiApplication::applicationState());
}

}  // namespace

WindowAppLifecycle::WindowAppLifecycle(QWindow& window)
    : AppLifecycle(stateOf(window))
    , m_window(&window)
{
    connect(&window, &QWindow::visibilityChanged, this, &WindowAppLifecycle::update);
    connect(&window, &QWindow::windowStateChanged, this, &WindowAppLifecycle::update);
    connect(&window, &QWindow::activeChanged, this, &WindowAppLifecycle::update);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &WindowAppLifecycle::update);
}

void WindowAppLifecycle::update()
{
    // The pointer clears itself when the window is destroyed, while application signals can still
    // arrive.
    if (m_window) {
        report(stateOf(*m_window));
    }
}

}  // namespace sorvantik
