/*
 * Gives an opening dialog its first focus once, and turns Enter in its last text field into a
 * press of the main action. A scene or visibility change runs placeFirstFocus, which moves the
 * focus to what firstFocusTarget picks; with nothing to focus yet, awaitFirstFrame tries once more
 * after a frame, and m_placed ends the attempts. Enter takes two steps: eventFilter notes the
 * focused item as the key reaches the window, and keyPressEvent compares that note with the last
 * field once the key has come up to this item.
 */
#include "app/core/utils/dialogs/dialog_auto_fokus.h"

#include <QKeyEvent>
#include <QQuickWindow>
#include <QTimer>

namespace sorvantik {

namespace {

bool takesTabFocus(const QQuickItem* item)
{
    // Qt reports both flags with the ancestors counted in, so an item inside a disabled group
    // fails here too.
    return item->activeFocusOnTab() && item->isVisible() && item->isEnabled();
}

// The first visible item below `root`, in tab order, that `matches`.
template<typename Predicate>
QQuickItem* firstVisibleWhere(QQuickItem* root, const Predicate& matches)
{
    if (root == nullptr || !root->isVisible()) {
        return nullptr;
    }
    for (QQuickItem* child : root->childItems()) {
        if (!child->isVisible()) {
            continue;
        }
        // A child is tested before its own children, and `root` itself never is: with children A
        // (holding B) and C the order is A, B, C.
        if (matches(child)) {
            return child;
        }
        if (QQuickItem* found = firstVisibleWhere(child, matches)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

QQuickItem* firstTabStopIn(QQuickItem* root)
{
    return firstVisibleWhere(root, takesTabFocus);
}

QQuickItem* lastTextFieldIn(QQuickItem* root)
{
    if (root == nullptr || !root->isVisible()) {
        return nullptr;
    }
    const QList<QQuickItem*> children = root->childItems();
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        // Walking backwards, descendants go first: with children A and B (holding C) the order is
        // C, B, A.
        if (QQuickItem* found = lastTextFieldIn(*child)) {
            return found;
        }
        // Text fields derive from QQuickTextInput; multi-line editors do not and are passed over.
        if ((*child)->isVisible() && (*child)->isEnabled() && (*child)->inherits("QQuickTextInput")
            && !(*child)->property("readOnly").toBool()) {
            return *child;
        }
    }
    return nullptr;
}

namespace {

// The highlighted button among the regular actions, when it can be pressed.
QQuickItem* mainActionIn(QQuickItem* root)
{
    if (root == nullptr || !root->isVisible()) {
        return nullptr;
    }
    for (QQuickItem* child : root->childItems()) {
        if (!child->isVisible()) {
            continue;
        }
        if (child->inherits("QQuickAbstractButton") && child->property("highlighted").toBool()) {
            return child->isEnabled() ? child : nullptr;
        }
        if (QQuickItem* found = mainActionIn(child)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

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
    // `value` is a union whose `window` counts only for a scene change, so `change` must be tested
    // first. The window is null when the item leaves its scene.
    if (change == ItemSceneChange && value.window != m_watchedWindow) {
        if (m_watchedWindow) {
            m_watchedWindow->removeEventFilter(this);
        }
        m_watchedWindow = value.window;
        if (m_watchedWindow) {
            m_watchedWindow->installEventFilter(this);
        }
    }
    if ((change == ItemSceneChange || change == ItemVisibleHasChanged) && !m_placed && !placeFirstFocus(false)) {
        awaitFirstFrame();
    }
}

bool DialogAutoFokus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == m_watchedWindow) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_enterFrom = m_watchedWindow->activeFocusItem();
        }
    }
    return QQuickItem::eventFilter(watched, event);
}

void DialogAutoFokus::keyPressEvent(QKeyEvent* event)
{
    // A one-line field lets Enter through after its own `accepted`; a multi-line one keeps it.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QQuickItem* focused = m_enterFrom.data();
    QQuickItem* actions = m_erstfokus ? m_erstfokus->parentItem() : nullptr;
    // Enter on the number pad carries KeypadModifier by itself. Shift+Enter matches neither value
    // and is passed on.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (!enter || !plain || focused == nullptr || focused != lastTextFieldIn(this) || actions == nullptr
        || actions->isAncestorOf(focused)) {
        QQuickItem::keyPressEvent(event);
        return;
    }
    QQuickItem* main = mainActionIn(actions);
    // Input that the field's validator or mask rejects must not trigger the action.
    if (main == nullptr || !focused->property("acceptableInput").toBool()) {
        QQuickItem::keyPressEvent(event);
        return;
    }
    event->accept();
    QMetaObject::invokeMethod(main, "clicked");
}

void DialogAutoFokus::awaitFirstFrame()
{
    QQuickWindow* shownIn = window();
    if (shownIn == nullptr || !isVisible() || m_frameConnection) {
        return;
    }
    // With threaded rendering frameSwapped comes from the render thread; `this` as context brings
    // the lambda to this item's thread.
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
    // Null here means the focus already sits on a tab stop inside and must not be moved.
    if (focused != nullptr && focused != this && isAncestorOf(focused) && focused->activeFocusOnTab()) {
        return nullptr;
    }
    if (QQuickItem* asked = askedForFocus()) {
        return asked;
    }
    QQuickItem* found = firstTabStopIn(const_cast<DialogAutoFokus*>(this));
    // The first tab stop may be the destructive anchor or lie inside it. The replacement is
    // searched below m_erstfokus, so that anchor has to contain the button.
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
    QQuickItem* asked = scope != nullptr ? scope->scopedFocusItem() : nullptr;
    // Follows nested scopes down to the innermost item holding the focus, stopping at a scope that
    // has none.
    while (asked != nullptr && asked->isFocusScope() && asked->scopedFocusItem() != nullptr) {
        asked = asked->scopedFocusItem();
    }
    if (asked != nullptr && isAncestorOf(asked) && asked->isVisible() && asked->isEnabled()) {
        return asked;
    }
    // Content sits in a loader, a focus scope of its own: its `focus: true` is not seen from above.
    return firstVisibleWhere(const_cast<DialogAutoFokus*>(this),
                             [](const QQuickItem* item) { return item->hasFocus() && item->isEnabled(); });
}

bool DialogAutoFokus::placeFirstFocus(bool settleWithoutTarget)
{
    if (m_placed || window() == nullptr || !isVisible()) {
        return false;
    }
    QQuickItem* target = firstFocusTarget();
    const bool focusInside =
        target == nullptr && window()->activeFocusItem() != nullptr && isAncestorOf(window()->activeFocusItem());
    // Without a target and with the focus outside, the first call (false) returns false and leads
    // to the wait; the later one (true) settles without moving the focus.
    if (target == nullptr && !focusInside && !settleWithoutTarget) {
        return false;
    }
    // Set before the focus moves, since handlers run by that move could lead back here.
    m_placed = true;
    if (target != nullptr && !target->hasActiveFocus()) {
        // The tab reason makes Qt Quick Controls show their keyboard focus mark.
        target->forceActiveFocus(Qt::TabFocusReason);
    }
    Q_EMIT firstFocusSettled();
    return true;
}

}  // namespace sorvantik
