#include "app/core/utils/focus_return.h"

namespace sorvantik {

FocusReturn::FocusReturn(QQuickWindow& window, QObject& popup)
    : QObject(&popup)
    , m_window(&window)
{
    for (QQuickItem* item = window.activeFocusItem(); item != nullptr && item != window.contentItem();
         item = item->parentItem()) {
        m_holders.emplace_back(item);
    }
    // By name: the popup's class is not public Qt API.
    connect(&popup, SIGNAL(closed()), this, SLOT(giveBack()));
}

void FocusReturn::giveBack()
{
    if (!m_window) {
        return;
    }
    const QQuickItem* now = m_window->activeFocusItem();
    if (now != nullptr && now != m_window->contentItem()) {
        return;
    }
    for (const QPointer<QQuickItem>& holder : m_holders) {
        if (holder && holder->window() == m_window && holder->isVisible() && holder->isEnabled()) {
            holder->forceActiveFocus(Qt::PopupFocusReason);
            return;
        }
    }
}

}  // namespace sorvantik
