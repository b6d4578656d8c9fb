#pragma once

#include <QAction>
#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

namespace sorvantik::test {

// Holds a write (or a load) until the test opens it: a command run under it keeps its object
// busy meanwhile.
class StudentScreensGate
{
public:
    QCoro::Task<void> pass()
    {
        auto opened = qCoro(&m_signal, &QAction::triggered);
        co_await opened;
    }
    void open() { m_signal.trigger(); }

private:
    // A public signal: QCoro passes a private signal\'s tag argument as a null reference.
    QAction m_signal;
};

}  // namespace sorvantik::test
