#pragma once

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
        auto opened = qCoro(&m_signal, &QObject::objectNameChanged);
        co_await opened;
    }
    void open() { m_signal.setObjectName(m_signal.objectName() + QLatin1Char('x')); }

private:
    QObject m_signal;
};

}  // namespace sorvantik::test
