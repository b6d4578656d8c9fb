#pragma once

#include <QObject>
#include <qqmlregistration.h>

namespace sorvantik {

// How a page of the settings is left (its back button, Escape): back when the router can go
// back, otherwise nothing happens.
class SettingsPageExit : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    Q_INVOKABLE bool canLeave();
    Q_INVOKABLE void leave();
};

}  // namespace sorvantik
