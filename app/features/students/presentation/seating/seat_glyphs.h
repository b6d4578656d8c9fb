#pragma once

#include "app/features/students/presentation/seating/seat_tile_look.h"

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// The icons, fixed texts and style numbers that desks and seat cells share. The styles stand here
// as numbers: the desk style namespace's values do not reach QML (`DeskStyle.placed` reads
// undefined), so every desk fell back to the pool's colours.
class SeatGlyphs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString late READ late CONSTANT)
    Q_PROPERTY(QString homework READ homework CONSTANT)
    Q_PROPERTY(QString material READ material CONSTANT)
    Q_PROPERTY(QString remove READ remove CONSTANT)
    Q_PROPERTY(QString noteLetter READ noteLetter CONSTANT)
    Q_PROPERTY(QString removeTooltip READ removeTooltip CONSTANT)
    Q_PROPERTY(int collisionStyle READ collisionStyle CONSTANT)
    Q_PROPERTY(int tickedStyle READ tickedStyle CONSTANT)
    Q_PROPERTY(int placedStyle READ placedStyle CONSTANT)
    Q_PROPERTY(int poolStyle READ poolStyle CONSTANT)

public:
    using QObject::QObject;

    QString late() const;
    QString homework() const;
    QString material() const;
    QString remove() const;
    QString noteLetter() const;
    QString removeTooltip() const { return QStringLiteral("Vom Platz entfernen"); }
    int collisionStyle() const { return DeskStyle::collision; }
    int tickedStyle() const { return DeskStyle::ticked; }
    int placedStyle() const { return DeskStyle::placed; }
    int poolStyle() const { return DeskStyle::pool; }
};

}  // namespace sorvantik
