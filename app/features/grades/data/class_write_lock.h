#pragma once

#include "packages/core/async/serial_queue.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

namespace sorvantik {

// Orders writes per class: writes of one class run one at a time in the order they came,
// writes of different classes do not wait for each other. A failed write releases the class
// like a successful one. The table holds a class only while one of its writes runs or waits.
class ClassWriteLock
{
public:
    // The lock may end before a held write: the write holds what it needs.
    static QCoro::Task<void> run(std::shared_ptr<ClassWriteLock> lock, QString classId,
                                 std::function<QCoro::Task<void>()> write);

    bool isHeld(const QString& classId) const { return m_classes.contains(classId); }
    bool isEmpty() const { return m_classes.isEmpty(); }

private:
    struct Entry
    {
        SerialQueue queue;
        int writes = 0;
    };

    QHash<QString, std::shared_ptr<Entry>> m_classes;
};

}  // namespace sorvantik
