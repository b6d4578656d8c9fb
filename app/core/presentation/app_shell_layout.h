#pragma once

#include <QObject>
#include <qqmlregistration.h>

namespace sorvantik {

// The measures of the work areas' layout: below 600 the content alone over the full width; from
// 600 the rail panel and the content panel side by side, 12 apart and 12 from every edge.
class AppShellLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal margin READ margin CONSTANT)
    Q_PROPERTY(qreal railWidth READ railWidth CONSTANT)
    Q_PROPERTY(qreal panelRadius READ panelRadius CONSTANT)
    Q_PROPERTY(int fadeDuration READ fadeDuration CONSTANT)

public:
    using QObject::QObject;

    static constexpr qreal kMargin = 12;
    static constexpr qreal kRailWidth = 96;
    // The rail's destinations sit near its top: −1 is the top, 1 the bottom.
    static constexpr qreal kGroupAlignment = -0.85;

    qreal margin() const { return kMargin; }
    qreal railWidth() const { return kRailWidth; }
    qreal panelRadius() const { return 16; }
    // The cross-fade between the pages of two tabs.
    int fadeDuration() const { return 300; }

    // A compact window (below 600) has the bottom bar and no rail.
    Q_INVOKABLE static bool compact(qreal windowWidth);
    // The width the work screens lay out for: the window less the rail and the three margins.
    Q_INVOKABLE static qreal contentWidth(qreal windowWidth);
    // How far below the rail's top its destinations start, given the free height beside them.
    Q_INVOKABLE static qreal groupTop(qreal freeHeight);
};

}  // namespace sorvantik
