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
    // Controls keep how they got the focus; the ring of one reached by the keyboard follows it.
    if (!m_holders.empty()) {
        const QVariant reason = m_holders.front()->property("focusReason");
        const auto held = reason.isValid() ? static_cast<Qt::FocusReason>(reason.toInt()) : Qt::OtherFocusReason;
        if (held == Qt::TabFocusReason || held == Qt::BacktabFocusReason || held == Qt::ShortcutFocusReason) {
            m_reason = held;
        }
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
            holder->forceActiveFocus(m_reason);
            return;
        }
    }
}

}  // namespace sorvantik
