#pragma once

#include <QMatrix4x4>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QSizeF>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The zoom-and-pan viewer of the seating canvas: shows its `content` (a child of its own size,
// never squeezed) through a transform of translation and scale. Ctrl+wheel and a touchpad or
// two-finger pinch zoom about the pointer; the wheel pans (Shift sideways), and so does dragging
// what no desk or element holds, while panning is on. It fits the room on its first layout, on a
// change of the room and when the window turns, not on a plain resize.
class SeatingViewer : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* content READ content WRITE setContent NOTIFY contentChanged)
    // The canvas size: the room with its wall band.
    Q_PROPERTY(QSizeF canvasSize READ canvasSize WRITE setCanvasSize NOTIFY canvasSizeChanged)
    // The compact layout keeps a narrow margin round the room.
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY compactChanged)
    Q_PROPERTY(bool panEnabled READ panEnabled WRITE setPanEnabled NOTIFY panEnabledChanged)
    // From the start to the end of a zoom or pan gesture.
    Q_PROPERTY(bool interacting READ interacting NOTIFY interactingChanged)
    Q_PROPERTY(double viewScale READ viewScale NOTIFY transformChanged)
    Q_PROPERTY(double viewX READ viewX NOTIFY transformChanged)
    Q_PROPERTY(double viewY READ viewY NOTIFY transformChanged)
    Q_PROPERTY(double minScale READ minScale NOTIFY transformChanged)

public:
    explicit SeatingViewer(QQuickItem* parent = nullptr);

    QQuickItem* content() const { return m_content; }
    void setContent(QQuickItem* content);
    QSizeF canvasSize() const { return m_canvas; }
    void setCanvasSize(QSizeF size);
    bool compact() const { return m_compact; }
    void setCompact(bool compact);
    bool panEnabled() const { return m_panEnabled; }
    void setPanEnabled(bool enabled);
    bool interacting() const { return m_interacting; }
    const QMatrix4x4& transform() const { return m_transform; }
    double viewScale() const { return m_transform(0, 0); }
    double viewX() const { return m_transform(0, 3); }
    double viewY() const { return m_transform(1, 3); }
    double minScale() const;

    // Pans a desk just placed at a floor point into view.
    Q_INVOKABLE void reveal(QPointF floorPoint);
    // A press on a tile without a drag of its own moved on: the view follows the pointer from
    // here (scene coordinates), and the viewer holds it. False while panning is off.
    bool takeOverPan(QPointF scenePress, QPointF sceneNow);

Q_SIGNALS:
    void contentChanged();
    void canvasSizeChanged();
    void compactChanged();
    void panEnabledChanged();
    void interactingChanged();
    void transformChanged();
    // A press and release on free floor without a move.
    void floorTapped();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void touchEvent(QTouchEvent* event) override;
    void touchUngrabEvent() override;
    bool event(QEvent* event) override;

private:
    void layoutChanged();
    void fit();
    void setTransform(const QMatrix4x4& transform);
    void panBy(QPointF delta);
    void zoomBy(QPointF focal, double factor);
    void setInteracting(bool interacting);
    QSizeF viewport() const { return size(); }

    QPointer<QQuickItem> m_content;
    QSizeF m_canvas;
    bool m_compact = false;
    bool m_panEnabled = true;
    bool m_interacting = false;
    QMatrix4x4 m_transform;
    std::optional<QSizeF> m_fittedRoom;
    std::optional<QSizeF> m_lastViewport;
    bool m_fitScheduled = false;
    // A mouse or one-finger press on free floor.
    std::optional<QPointF> m_pressAt;
    QPointF m_lastPointer;
    bool m_panning = false;
    // Two fingers: their last distance and centre.
    std::optional<double> m_pinchSpan;
    QPointF m_pinchCentre;
};

}  // namespace sorvantik
