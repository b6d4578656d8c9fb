#pragma once

#include <QQuickItem>
#include <qqmlregistration.h>

namespace sorvantik {

// Wraps the part of a grading view where the arrow keys mean the next and previous student (the
// catalogue's "Schnellbewerten" group): keys its children leave unhandled arrive here. A view
// that handles neither signal keeps the keys for others.
class StudentNavigationShortcuts : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit StudentNavigationShortcuts(QQuickItem* parent = nullptr);

Q_SIGNALS:
    void nextStudent();
    void previousStudent();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace sorvantik
