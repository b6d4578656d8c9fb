#pragma once

#include "app/core/presentation/keyboard/shortcut_bindings.h"

#include <QQuickItem>
#include <qqmlregistration.h>

namespace sorvantik {

// Wraps a full-screen flow: after its first frame it takes the keyboard focus unless something
// already holds it, and an Escape that nothing inside took leaves the flow (`onLeave`).
class LeaveOnEscape : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit LeaveOnEscape(QQuickItem* parent = nullptr);

    void componentComplete() override;

    // The "Vollbild-Flows" keys, built once.
    static const ShortcutBindings& bindings();

Q_SIGNALS:
    void leave();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void afterFirstFrameShown();
    void takeFocusIfFree();

    bool m_waitingToBeShown = false;
};

}  // namespace sorvantik
