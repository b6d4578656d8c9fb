#pragma once

#include <QEventLoop>
#include <QObject>
#include <QQuickWindow>
#include <QTimer>

namespace sorvantik::bench {

// Asks the window for a frame and runs the event loop until it has been swapped (2 s at most).
inline void waitForNextFrame(QQuickWindow& window)
{
    QEventLoop loop;
    const QMetaObject::Connection swapped =
        QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    window.update();
    loop.exec();
    QObject::disconnect(swapped);
}

}  // namespace sorvantik::bench
