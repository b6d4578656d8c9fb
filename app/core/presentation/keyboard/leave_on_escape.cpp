/*
 * Gives a full-screen flow the keyboard focus and turns an unhandled Escape into leave().
 * Completion schedules the focus attempt for after a frame; if the item is then hidden or has no
 * window, it waits for the change that shows it and schedules again. Without a frame scheduler no
 * attempt is made, but key presses that reach the item still work.
 */
#include "app/core/presentation/keyboard/leave_on_escape.h"

#include "app/core/presentation/keyboard/scope_frames.h"
#include "app/core/presentation/keyboard/shortcut_catalogue.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace sorvantik {

LeaveOnEscape::LeaveOnEscape(QQuickItem* parent)
    : QQuickItem(parent)
{
    // As a focus scope the flow remembers which inner item has the focus, and hasActiveFocus() is
    // also true while an inner item holds it.
    setFlag(ItemIsFocusScope);
    setObjectName(QStringLiteral("LeaveOnEscape"));
}

const ShortcutBindings& LeaveOnEscape::bindings()
{
    static const ShortcutBindings table = shortcutGroup(ShortcutGroupId::fullScreenFlows).bindings();
    return table;
}

void LeaveOnEscape::componentComplete()
{
    QQuickItem::componentComplete();
    afterFirstFrameShown();
}

void LeaveOnEscape::afterFirstFrameShown()
{
    if (const auto frames = frameSchedulerOf(this)) {
        frames->afterFrame(this, [this] { takeFocusIfFree(); });
    }
}

void LeaveOnEscape::takeFocusIfFree()
{
    // A page made between frames (out of the window, hidden) is shown later: the first frame that
    // shows it counts.
    if (window() == nullptr || !isVisible()) {
        // The flag keeps a second attempt from connecting the two signals again while a wait is
        // already running.
        if (!m_waitingToBeShown) {
            m_waitingToBeShown = true;
            const auto shownNow = [this] {
                if (m_waitingToBeShown && window() != nullptr && isVisible()) {
                    m_waitingToBeShown = false;
                    // A null slot drops each connection of this signal from the item to itself,
                    // not just the one made below.
                    disconnect(this, &QQuickItem::visibleChanged, this, nullptr);
                    disconnect(this, &QQuickItem::windowChanged, this, nullptr);
                    afterFirstFrameShown();
                }
            };
            connect(this, &QQuickItem::visibleChanged, this, shownNow);
            connect(this, &QQuickItem::windowChanged, this, shownNow);
        }
        return;
    }
    // The nearest enclosing focus scope decides: a flow whose page already focused something
    // (or whose field asked for the focus) keeps it.
    QQuickItem* enclosing = parentItem();
    // The search starts at the parent, since this item is a focus scope itself.
    while (enclosing != nullptr && !enclosing->isFocusScope()) {
        enclosing = enclosing->parentItem();
    }
    if (enclosing == nullptr) {
        enclosing = window()->contentItem();
    }
    QQuickItem* focused = enclosing->scopedFocusItem();
    if (focused == nullptr) {
        forceActiveFocus(Qt::OtherFocusReason);
    } else if (focused == this || isAncestorOf(focused) || focused->isAncestorOf(this)) {
        // The scope's focus already lies on, inside or around this flow, so it only needs
        // activating. Focus on an unrelated item is left alone.
        if (!hasActiveFocus()) {
            forceActiveFocus(Qt::OtherFocusReason);
        }
    }
}

void LeaveOnEscape::keyPressEvent(QKeyEvent* event)
{
    const auto intent = bindings().dispatch(*event);
    if (intent && std::holds_alternative<LeaveScreenIntent>(*intent)) {
        // Accepting stops the event here; with one flow nested in another, a single Escape leaves
        // only the inner one.
        event->accept();
        Q_EMIT leave();
        return;
    }
    QQuickItem::keyPressEvent(event);
}

}  // namespace sorvantik
