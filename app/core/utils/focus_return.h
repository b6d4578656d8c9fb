#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <vector>

namespace sorvantik {

// Gives the keyboard focus back to what held it before a popup opened, once the popup has closed.
// Qt leaves it on the window's content item, where no key handler listens (Escape would no longer
// leave the page). When that item is gone or hidden by then, the nearest of its former ancestors
// still shown takes it; when something else took the focus meanwhile, it stays there. A focus
// reached by the keyboard comes back as such, so its ring shows again. Made just before the
// popup opens, as the popup's child.
class FocusReturn : public QObject
{
    Q_OBJECT

public:
    FocusReturn(QQuickWindow& window, QObject& popup);

private Q_SLOTS:
    void giveBack();

private:
    QPointer<QQuickWindow> m_window;
    // The focused item first, then its ancestors up to the content item.
    std::vector<QPointer<QQuickItem>> m_holders;
    Qt::FocusReason m_reason = Qt::PopupFocusReason;
};

}  // namespace sorvantik
