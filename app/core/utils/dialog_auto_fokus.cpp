/*
 * Chooses and sets the first keyboard focus of a dialog once it is shown. itemChange() tries as
 * soon as the item is visible in a window; if nothing inside can take the focus yet,
 * awaitFirstFrame() arranges another try after a frame. firstFocusTarget() makes the choice and
 * placeFirstFocus() carries it out. m_placed ends the process, so later hiding and showing does
 * not move the focus again.
 */
#include "app/core/utils/dialog_auto_fokus.h"

#include <QQuickWindow>
#include <QTimer>

namespace sorvantik {

namespace {

bool takesTabFocus(const QQuickItem* item)
{
    return item->activeFocusOnTab() && item->isVisible() && item->isEnabled();
}

}  // namespace

QQuickItem* firstTabStopIn(QQuickItem* root)
{
    if (root == nullptr || !root->isVisible()) {
        return nullptr;
    }
    // Depth first: a child that is a tab stop wins over the items inside it. The root itself is
    // never returned.
    for (QQuickItem* child : root->childItems()) {
        if (!child->isVisible()) {
            continue;
        }
        if (takesTabFocus(child)) {
            return child;
        }
        if (QQuickItem* found = firstTabStopIn(child)) {
            return found;
        }
    }
    return nullptr;
}

DialogAutoFokus::DialogAutoFokus(QQuickItem* parent)
    : QQuickItem(parent)
{
}

void DialogAutoFokus::setErstfokus(QQuickItem* anchor)
{
    if (anchor == m_erstfokus) {
        return;
    }
    m_erstfokus = anchor;
    Q_EMIT anchorsChanged();
}

void DialogAutoFokus::setDestruktiv(QQuickItem* anchor)
{
    if (anchor == m_destruktiv) {
        return;
    }
    m_destruktiv = anchor;
    Q_EMIT anchorsChanged();
}

void DialogAutoFokus::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if ((change == ItemSceneChange || change == ItemVisibleHasChanged) && !m_placed && !placeFirstFocus(false)) {
        awaitFirstFrame();
    }
}

void DialogAutoFokus::awaitFirstFrame()
{
    QQuickWindow* shownIn = window();
    if (shownIn == nullptr || !isVisible() || m_frameConnection) {
        return;
    }
    // With this as context the handler runs in the item's thread, even if frameSwapped comes from
    // the render thread.
    m_frameConnection = connect(shownIn, &QQuickWindow::frameSwapped, this, [this] {
        disconnect(m_frameConnection);
        // A task of its own, after the frame: the dialog may have closed by then.
        QTimer::singleShot(0, this, [this] { placeFirstFocus(true); });
    });
}

QQuickItem* DialogAutoFokus::firstFocusTarget() const
{
    const QQuickWindow* shownIn = window();
    if (shownIn == nullptr) {
        return nullptr;
    }
    QQuickItem* focused = shownIn->activeFocusItem();
    // A tab stop inside already has the focus, so it stays there; a focused item that is no tab
    // stop does not count.
    if (focused != nullptr && focused != this && isAncestorOf(focused) && focused->activeFocusOnTab()) {
        return nullptr;
    }
    if (QQuickItem* asked = askedForFocus()) {
        return asked;
    }
    QQuickItem* found = firstTabStopIn(const_cast<DialogAutoFokus*>(this));
    // The anchor may be the action itself or only wrap it, hence both tests.
    if (found != nullptr && m_destruktiv && (found == m_destruktiv || m_destruktiv->isAncestorOf(found))) {
        if (QQuickItem* regular = firstTabStopIn(m_erstfokus.data())) {
            return regular;
        }
    }
    return found;
}

QQuickItem* DialogAutoFokus::askedForFocus() const
{
    QQuickItem* scope = parentItem();
    while (scope != nullptr && !scope->isFocusScope()) {
        scope = scope->parentItem();
    }
    // A scope remembers its focus item even while it is not active; nested scopes are then
    // followed down to the innermost one.
    QQuickItem* asked = scope != nullptr ? scope->scopedFocusItem() : nullptr;
    while (asked != nullptr && asked->isFocusScope() && asked->scopedFocusItem() != nullptr) {
        asked = asked->scopedFocusItem();
    }
    if (asked == nullptr || !isAncestorOf(asked) || !asked->isVisible() || !asked->isEnabled()) {
        return nullptr;
    }
    return asked;
}

bool DialogAutoFokus::placeFirstFocus(bool settleWithoutTarget)
{
    if (m_placed || window() == nullptr || !isVisible()) {
        return false;
    }
    QQuickItem* target = firstFocusTarget();
    // No target means either that the focus already sits inside, which settles it, or that nothing
    // is focusable yet, which waits unless settleWithoutTarget is set.
    const bool focusInside =
        target == nullptr && window()->activeFocusItem() != nullptr && isAncestorOf(window()->activeFocusItem());
    if (target == nullptr && !focusInside && !settleWithoutTarget) {
        return false;
    }
    m_placed = true;
    if (target != nullptr && !target->hasActiveFocus()) {
        target->forceActiveFocus(Qt::TabFocusReason);
    }
    Q_EMIT firstFocusSettled();
    return true;
}

}  // namespace sorvantik
