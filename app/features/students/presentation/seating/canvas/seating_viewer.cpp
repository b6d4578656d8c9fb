/*
 * Shows one content item through a translation and a uniform scale, and turns wheel, mouse, touch
 * and touchpad input into changes of that transform. Gestures end in panBy() or zoomBy(), which
 * pass the margins and scale limits to the geometry helpers; setTransform() alone changes the
 * stored matrix. Size changes go through layoutChanged(), which decides whether a new fit is
 * queued. Mouse and one-finger touch share the press point, last pointer and panning flag, and the
 * ungrab handlers clear them, so a tap must be recognised before those run.
 */
#include "app/features/students/presentation/seating/canvas/seating_viewer.h"

#include "app/features/students/presentation/seating/canvas/seating_viewer_geometry.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include <cmath>

namespace sorvantik {

namespace G = SeatingViewerGeometry;

namespace {

// How far a press moves before it pans.
constexpr double panSlop = 4;
// One wheel notch (120) zooms by a fifth of a doubling, or pans by 60 pixels.
constexpr double notch = 120;
constexpr double zoomPerNotch = 0.2;
constexpr double panPerNotch = 60;

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

}  // namespace

SeatingViewer::SeatingViewer(QQuickItem* parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
    // The content keeps its own size and scale, so without clipping it would paint beyond the
    // viewer.
    setClip(true);
}

void SeatingViewer::setContent(QQuickItem* content)
{
    if (content == m_content) {
        return;
    }
    m_content = content;
    if (m_content) {
        // With the origin at the top left, scale and position match the matrix entries directly;
        // the default centre origin would shift the content as it scales.
        m_content->setTransformOrigin(QQuickItem::TopLeft);
        m_content->setScale(viewScale());
        m_content->setPosition(QPointF(viewX(), viewY()));
    }
    Q_EMIT contentChanged();
}

void SeatingViewer::setCanvasSize(QSizeF size)
{
    if (size == m_canvas) {
        return;
    }
    m_canvas = size;
    Q_EMIT canvasSizeChanged();
    // The matrix has not changed, but minScale depends on the canvas size and shares this signal.
    Q_EMIT transformChanged();
    layoutChanged();
}

void SeatingViewer::setCompact(bool compact)
{
    if (compact == m_compact) {
        return;
    }
    m_compact = compact;
    Q_EMIT compactChanged();
}

void SeatingViewer::setPanEnabled(bool enabled)
{
    if (enabled == m_panEnabled) {
        return;
    }
    m_panEnabled = enabled;
    // Ends a running pan at once. With the press forgotten, further mouse moves are ignored and
    // the release does not count as a tap.
    if (!enabled && m_panning) {
        m_panning = false;
        m_pressAt.reset();
        setInteracting(false);
    }
    Q_EMIT panEnabledChanged();
}

double SeatingViewer::minScale() const
{
    return G::minScale(viewport(), m_canvas);
}

void SeatingViewer::reveal(QPointF floorPoint)
{
    // Set by the first valid layout; before that there is no view to bring the point into.
    if (!m_lastViewport) {
        return;
    }
    if (const std::optional<QMatrix4x4> moved = G::revealDesk(m_transform, floorPoint, viewport())) {
        setTransform(*moved);
    }
}

void SeatingViewer::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move of the item changes neither the viewport nor minScale.
    if (newGeometry.size() != oldGeometry.size()) {
        Q_EMIT transformChanged();
        layoutChanged();
    }
}

void SeatingViewer::layoutChanged()
{
    // Not laid out yet: a first size of nothing would count as a turn later.
    if (width() <= 0 || height() <= 0 || m_canvas.isEmpty()) {
        return;
    }
    if (G::needsRefit(viewport(), m_fittedRoom, m_canvas, m_lastViewport)) {
        m_fittedRoom = m_canvas;
        m_lastViewport = viewport();
        // Several size changes in a row, such as width and then height, lead to one queued fit,
        // which reads the sizes that hold when it runs.
        if (!m_fitScheduled) {
            m_fitScheduled = true;
            QMetaObject::invokeMethod(this, &SeatingViewer::fit, Qt::QueuedConnection);
        }
        return;
    }
    // A plain resize keeps the transform but is remembered, so the next change is compared with
    // the latest size and not with the fitted one.
    m_lastViewport = viewport();
}

void SeatingViewer::fit()
{
    m_fitScheduled = false;
    if (const std::optional<G::Fit> fitted = G::fitRoom(viewport(), m_canvas)) {
        setTransform(fitted->transform());
    }
}

void SeatingViewer::setTransform(const QMatrix4x4& transform)
{
    if (transform == m_transform) {
        return;
    }
    m_transform = transform;
    if (m_content) {
        m_content->setScale(viewScale());
        m_content->setPosition(QPointF(viewX(), viewY()));
    }
    Q_EMIT transformChanged();
}

void SeatingViewer::panBy(QPointF delta)
{
    if (!m_panEnabled || delta.isNull()) {
        return;
    }
    QMatrix4x4 moved;
    moved.translate(float(delta.x()), float(delta.y()));
    // The translation stands on the left and so counts in viewer pixels: a delta of 10 moves the
    // content by 10 at any scale, before clamping.
    setTransform(G::clamp(moved * m_transform, viewport(), m_canvas, G::boundaryMargins(viewport(), m_compact),
                          minScale(), G::maxScale));
}

void SeatingViewer::zoomBy(QPointF focal, double factor)
{
    // Fingers that meet give a span of 0 and so a factor of 0, which would collapse the view.
    if (factor <= 0 || !std::isfinite(factor)) {
        return;
    }
    setTransform(G::zoomAbout(m_transform, focal, factor, viewport(), m_canvas,
                              G::boundaryMargins(viewport(), m_compact), minScale(), G::maxScale));
}

void SeatingViewer::setInteracting(bool interacting)
{
    if (interacting == m_interacting) {
        return;
    }
    m_interacting = interacting;
    Q_EMIT interactingChanged();
}

void SeatingViewer::wheelEvent(QWheelEvent* event)
{
    const QPointF angle = event->angleDelta();
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        // One notch of 120 gives 2 to the power 0.2, about 1.15; five notches double the scale,
        // and a notch back gives the inverse factor.
        zoomBy(event->position(), std::pow(2.0, zoomPerNotch * angle.y() / notch));
        event->accept();
        return;
    }
    // Pixel deltas are used as they are when the device sends them; otherwise an angle of 120
    // becomes 60 pixels.
    QPointF delta = event->pixelDelta().isNull() ? angle / notch * panPerNotch : QPointF(event->pixelDelta());
    // Shift turns the delta only when it has no sideways part, so an event that is already
    // horizontal keeps its direction.
    if (event->modifiers().testFlag(Qt::ShiftModifier) && delta.x() == 0) {
        delta = QPointF(delta.y(), 0);
    }
    panBy(delta);
    event->accept();
}

void SeatingViewer::mousePressEvent(QMouseEvent* event)
{
    m_pressAt = event->position();
    m_lastPointer = event->position();
    m_panning = false;
    // Accepting the press makes the viewer the mouse grabber, so it gets the moves and the
    // release.
    event->accept();
}

void SeatingViewer::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt) {
        return;
    }
    // Measured from the press and not from the last move, so a slow drag also gets past the
    // threshold.
    if (!m_panning && m_panEnabled && distance(event->position(), *m_pressAt) > panSlop) {
        m_panning = true;
        setInteracting(true);
    }
    if (m_panning) {
        panBy(event->position() - m_lastPointer);
    }
    // Kept up to date below the threshold too, so the pan starts without a jump: with moves to 3
    // and then 5 pixels, the first pan is by 2.
    m_lastPointer = event->position();
    event->accept();
}

void SeatingViewer::mouseReleaseEvent(QMouseEvent* event)
{
    // Read first, because mouseUngrabEvent() clears the press and the panning flag.
    const bool tap = m_pressAt && !m_panning && distance(event->position(), *m_pressAt) <= panSlop;
    mouseUngrabEvent();
    if (tap) {
        Q_EMIT floorTapped();
    }
    event->accept();
}

void SeatingViewer::mouseUngrabEvent()
{
    m_pressAt.reset();
    m_panning = false;
    setInteracting(false);
}

void SeatingViewer::touchEvent(QTouchEvent* event)
{
    QList<QEventPoint> held;
    for (const QEventPoint& point : event->points()) {
        if (point.state() != QEventPoint::Released) {
            held.append(point);
        }
    }
    if (held.size() >= 2) {
        // Two fingers pinch about their centre and pan with it.
        const QPointF a = held.at(0).position();
        const QPointF b = held.at(1).position();
        const QPointF centre = (a + b) / 2;
        const double span = distance(a, b);
        // The first event with two fingers only records span and centre. Later ones work from the
        // last: a span from 100 to 150 zooms by 1.5, and a centre moved by 10 pans by 10.
        if (m_pinchSpan && *m_pinchSpan > 0) {
            zoomBy(centre, span / *m_pinchSpan);
            panBy(centre - m_pinchCentre);
        }
        m_pinchSpan = span;
        m_pinchCentre = centre;
        m_pressAt.reset();
        setInteracting(true);
    } else if (held.size() == 1) {
        const QPointF at = held.first().position();
        if (m_pinchSpan) {
            // Back to one finger after a pinch: it pans from here on.
            m_pinchSpan.reset();
            // The remaining finger starts afresh at its present place, so the view does not jump
            // from the pinch centre to it.
            m_pressAt = at;
            m_panning = m_panEnabled;
        } else if (!m_pressAt) {
            m_pressAt = at;
            m_panning = false;
        } else {
            if (!m_panning && m_panEnabled && distance(at, *m_pressAt) > panSlop) {
                m_panning = true;
                setInteracting(true);
            }
            // Moves of one frame arrive as one: the pan follows the finger from where it was.
            if (m_panning) {
                panBy(at - m_lastPointer);
            }
        }
        m_lastPointer = at;
    } else {
        // A pinch whose fingers lift together still has its span here and is therefore no tap.
        const bool tap = m_pressAt && !m_panning && !m_pinchSpan;
        touchUngrabEvent();
        if (tap) {
            Q_EMIT floorTapped();
        }
    }
    event->accept();
}

// Mouse and one-finger touch share their state, so the mouse handler clears the rest.
void SeatingViewer::touchUngrabEvent()
{
    m_pinchSpan.reset();
    mouseUngrabEvent();
}

// The press went to another item, so the state of a pan past its threshold is set up here by hand.
// The first step covers the whole way since the press: pressed at 100 and now at 112, the view
// moves by 12. Also returns false when a pan is already running.
bool SeatingViewer::takeOverPan(QPointF scenePress, QPointF sceneNow)
{
    if (!m_panEnabled || m_panning) {
        return false;
    }
    m_pressAt = mapFromScene(scenePress);
    m_lastPointer = *m_pressAt;
    m_panning = true;
    setInteracting(true);
    grabMouse();
    const QPointF now = mapFromScene(sceneNow);
    panBy(now - m_lastPointer);
    m_lastPointer = now;
    return true;
}

bool SeatingViewer::event(QEvent* event)
{
    if (event->type() != QEvent::NativeGesture) {
        return QQuickItem::event(event);
    }
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
        setInteracting(true);
        break;
    case Qt::EndNativeGesture:
        setInteracting(false);
        break;
    case Qt::ZoomNativeGesture:
        // The gesture value is a change relative to the present scale: 0.1 zooms by 1.1, and -0.1
        // by 0.9.
        zoomBy(gesture->position(), 1 + gesture->value());
        break;
    default:
        break;
    }
    event->accept();
    return true;
}

}  // namespace sorvantik
