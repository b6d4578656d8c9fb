#pragma once

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// The icons and fixed texts that desks and seat cells share.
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

public:
    using QObject::QObject;

    QString late() const;
    QString homework() const;
    QString material() const;
    QString remove() const;
    QString noteLetter() const { return QStringLiteral("N"); }
    QString removeTooltip() const { return QStringLiteral("Vom Platz entfernen"); }
};

}  // namespace sorvantik
