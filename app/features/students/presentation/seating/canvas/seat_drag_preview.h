#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The desk being dragged: whose it is, where its corner is now (floor units) and whether it
// overlaps another desk there. Only the lifted desk binds the live position, so a move repaints
// that desk alone. (false, none, none) while no desk is dragged.
class SeatDragPreview : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString studentId READ studentId NOTIFY studentIdChanged)
    Q_PROPERTY(bool colliding READ colliding NOTIFY collidingChanged)
    Q_PROPERTY(bool live READ live NOTIFY liveChanged)
    Q_PROPERTY(double liveX READ liveX NOTIFY livePosChanged)
    Q_PROPERTY(double liveY READ liveY NOTIFY livePosChanged)

public:
    using QObject::QObject;

    QString studentId() const { return m_id.value_or(QString()); }
    const std::optional<QString>& id() const { return m_id; }
    bool colliding() const { return m_colliding; }
    bool live() const { return m_livePos.has_value(); }
    const std::optional<QPointF>& livePos() const { return m_livePos; }
    double liveX() const { return m_livePos ? m_livePos->x() : 0; }
    double liveY() const { return m_livePos ? m_livePos->y() : 0; }

    void set(bool colliding, std::optional<QString> id, std::optional<QPointF> livePos);
    void reset() { set(false, std::nullopt, std::nullopt); }

Q_SIGNALS:
    void studentIdChanged();
    void collidingChanged();
    // Whether there is a live position; its moves have a signal of their own.
    void liveChanged();
    void livePosChanged();

private:
    bool m_colliding = false;
    std::optional<QString> m_id;
    std::optional<QPointF> m_livePos;
};

}  // namespace sorvantik
