#pragma once

#include <QObject>
#include <QPointF>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// A desk just placed: the top-left corner of the desk in floor units.
struct SeatReveal
{
    QPointF point;
};

// The page's channel from the pool to the canvas: every publication is heard, the same point
// twice too, and the canvas pans the desk into view. It lives with the page.
class SeatRevealChannel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    const std::optional<SeatReveal>& last() const { return m_last; }
    Q_INVOKABLE void publish(double x, double y);

Q_SIGNALS:
    void published(QPointF point);

private:
    std::optional<SeatReveal> m_last;
};

}  // namespace sorvantik
