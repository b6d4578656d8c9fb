#pragma once

#include <QBasicTimer>
#include <QPointF>
#include <QQuickItem>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The gestures of a desk or room element on the canvas, over its whole rectangle. Always a tap;
// while `dragEnabled`, a drag that starts at once with a mouse or finger, or after a press held
// for 200 ms, and keeps the pointer from the viewer. Without drags a press that moves on is no
// tap: the viewer takes it over and pans. Positions are global.
class DragGestureSet : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dragEnabled READ dragEnabled WRITE setDragEnabled NOTIFY dragEnabledChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)

public:
    static constexpr int longPressMs = 200;

    explicit DragGestureSet(QQuickItem* parent = nullptr);

    bool dragEnabled() const { return m_dragEnabled; }
    void setDragEnabled(bool enabled);
    bool dragging() const { return m_dragging; }

Q_SIGNALS:
    void dragEnabledChanged();
    void draggingChanged();
    void started(QPointF globalPosition);
    void moved(QPointF globalPosition);
    void ended();
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void timerEvent(QTimerEvent* event) override;

private:
    void begin();
    void finish();

    bool m_dragEnabled = false;
    bool m_dragging = false;
    std::optional<QPointF> m_pressGlobal;
    QPointF m_pressScene;
    bool m_movedAway = false;
    QBasicTimer m_longPress;
};

}  // namespace sorvantik
