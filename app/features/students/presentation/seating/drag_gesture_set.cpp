/*
 * Tells a tap from a drag and reports each through signals. A press starts a timer; a move of at
 * least 2 pixels or the end of the timer begins the drag, and a release before either is a tap.
 * m_pressGlobal marks a press in progress and m_dragging a running drag; finish clears both,
 * whether the gesture ends by release, lost grab or disabling.
 */
#include "app/features/students/presentation/seating/drag_gesture_set.h"

#include <QMouseEvent>
#include <QTimerEvent>

#include <cmath>

namespace sorvantik {

namespace {

// A mouse drags at once; the smallest move that is not a shaking finger.
constexpr double dragSlop = 2;

}  // namespace

DragGestureSet::DragGestureSet(QQuickItem* parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

void DragGestureSet::setDragEnabled(bool enabled)
{
    if (enabled == m_dragEnabled) {
        return;
    }
    m_dragEnabled = enabled;
    if (!enabled) {
        finish();
    }
    Q_EMIT dragEnabledChanged();
}

void DragGestureSet::mousePressEvent(QMouseEvent* event)
{
    if (!m_dragEnabled) {
        // The tap of a disabled set comes from the tile itself; the viewer gets the press.
        event->ignore();
        return;
    }
    m_pressGlobal = event->globalPosition();
    // Keeps an ancestor that filters mouse events, such as a Flickable, from taking over the
    // gesture before the release.
    setKeepMouseGrab(true);
    m_longPress.start(longPressMs, this);
    event->accept();
}

void DragGestureSet::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressGlobal) {
        return;
    }
    const QPointF at = event->globalPosition();
    // A move of 1 by 1 is about 1.4 pixels and stays a press. The move that crosses the limit
    // sends started with the press point and then moved with the current one.
    if (!m_dragging && std::hypot(at.x() - m_pressGlobal->x(), at.y() - m_pressGlobal->y()) >= dragSlop) {
        begin();
    }
    if (m_dragging) {
        Q_EMIT moved(at);
    }
    event->accept();
}

void DragGestureSet::mouseReleaseEvent(QMouseEvent* event)
{
    // Both values are read before finish clears them.
    const bool wasDragging = m_dragging;
    const bool pressed = m_pressGlobal.has_value();
    finish();
    if (pressed && !wasDragging) {
        Q_EMIT tapped();
    }
    event->accept();
}

void DragGestureSet::mouseUngrabEvent()
{
    finish();
}

void DragGestureSet::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_longPress.timerId()) {
        QQuickItem::timerEvent(event);
        return;
    }
    m_longPress.stop();
    // Haptics have nothing to do on a desktop.
    if (m_pressGlobal && !m_dragging) {
        begin();
    }
}

// Needs a stored press point, which both callers check.
void DragGestureSet::begin()
{
    m_longPress.stop();
    m_dragging = true;
    Q_EMIT draggingChanged();
    Q_EMIT started(*m_pressGlobal);
}

void DragGestureSet::finish()
{
    m_longPress.stop();
    m_pressGlobal.reset();
    setKeepMouseGrab(false);
    if (m_dragging) {
        // Cleared before the signals, so a further finish, for instance from the ungrab after a
        // release, sends nothing.
        m_dragging = false;
        Q_EMIT draggingChanged();
        Q_EMIT ended();
    }
}

}  // namespace sorvantik
