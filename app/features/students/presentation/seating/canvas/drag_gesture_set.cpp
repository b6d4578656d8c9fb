/*
 * Tells taps, drags and pans apart for one item on the canvas. A press stores its position and,
 * with drags enabled, starts the long-press timer; then either enough movement or the timer calls
 * begin(). Release, loss of the grab and disabling drags all go through finish(), which clears the
 * press and closes a running drag. The stored press position doubles as the sign that a press is
 * active.
 */
#include "app/features/students/presentation/seating/canvas/drag_gesture_set.h"

#include "app/features/students/presentation/seating/canvas/seating_viewer.h"

#include <QMouseEvent>
#include <QTimerEvent>

#include <cmath>

namespace sorvantik {

namespace {

// A mouse drags at once; the smallest move that is not a shaking finger.
constexpr double dragSlop = 2;
// A press that moved further is no tap.
constexpr double tapSlop = 8;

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
    // Disabling in the middle of a drag ends it, so listeners still receive ended().
    if (!enabled) {
        finish();
    }
    Q_EMIT dragEnabledChanged();
}

void DragGestureSet::mousePressEvent(QMouseEvent* event)
{
    m_pressGlobal = event->globalPosition();
    m_pressScene = event->scenePosition();
    m_movedAway = false;
    if (m_dragEnabled) {
        // Stops the items above from taking the mouse during a possible drag; finish() gives this
        // up again.
        setKeepMouseGrab(true);
        m_longPress.start(longPressMs, this);
    }
    event->accept();
}

void DragGestureSet::mouseMoveEvent(QMouseEvent* event)
{
    // finish() may have dropped the press while the button is still down; later moves then do
    // nothing.
    if (!m_pressGlobal) {
        return;
    }
    const QPointF at = event->globalPosition();
    const double distance = std::hypot(at.x() - m_pressGlobal->x(), at.y() - m_pressGlobal->y());
    // Once set, this stays until the next press: moving 9 away and back to 3 is still no tap.
    m_movedAway = m_movedAway || distance > tapSlop;
    if (m_dragEnabled && !m_dragging && distance >= dragSlop) {
        begin();
    } else if (!m_dragEnabled && m_movedAway) {
        // No drag of its own: the press becomes the viewer's pan.
        for (QQuickItem* above = parentItem(); above != nullptr; above = above->parentItem()) {
            if (auto* viewer = qobject_cast<SeatingViewer*>(above)) {
                viewer->takeOverPan(m_pressScene, event->scenePosition());
                break;
            }
        }
    }
    if (m_dragging) {
        Q_EMIT moved(at);
    }
    event->accept();
}

void DragGestureSet::mouseReleaseEvent(QMouseEvent* event)
{
    // Both are read before finish(), which clears the state they depend on.
    const bool wasDragging = m_dragging;
    const bool tap = m_pressGlobal.has_value() && !m_movedAway;
    finish();
    if (tap && !wasDragging) {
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
    // A QBasicTimer keeps firing until it is stopped.
    m_longPress.stop();
    // Haptics have nothing to do on a desktop.
    if (m_pressGlobal && !m_dragging) {
        begin();
    }
}

// Needs an active press, which both callers check. started() carries the press position, not the
// current one, so the distance already moved is not lost.
void DragGestureSet::begin()
{
    m_longPress.stop();
    m_dragging = true;
    Q_EMIT draggingChanged();
    Q_EMIT started(*m_pressGlobal);
}

// Can be called repeatedly: m_dragging is cleared before the signals, so a second call, such as
// for the ungrab after a release, emits no second ended().
void DragGestureSet::finish()
{
    m_longPress.stop();
    m_pressGlobal.reset();
    setKeepMouseGrab(false);
    if (m_dragging) {
        m_dragging = false;
        Q_EMIT draggingChanged();
        Q_EMIT ended();
    }
}

}  // namespace sorvantik
