#pragma once

#include <QObject>
#include <qqmlregistration.h>

namespace sorvantik {

// A QObject owner for items a Qt control makes without one. Qt 6.4's SwipeDelegate makes its
// swipe items on the first move with only a visual parent, so they would outlive the row, with
// the QML context they hold; adopted by the row, they go with it.
class QmlOwnership : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit QmlOwnership(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    // Gives `child` the owner `owner` unless it has one.
    Q_INVOKABLE static void adopt(QObject* child, QObject* owner);
};

}  // namespace sorvantik
