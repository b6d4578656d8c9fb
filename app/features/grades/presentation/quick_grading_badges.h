/*
 * Offers fixed strings to QML through one singleton; they do not change at run time, so the
 * properties are constant and need no notify signal.
 */
#pragma once

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// The texts of a quick-grading avatar: its badges and the person glyph.
class QuickGradingBadges : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString homework READ homework CONSTANT)
    Q_PROPERTY(QString material READ material CONSTANT)
    Q_PROPERTY(QString late READ late CONSTANT)
    Q_PROPERTY(QString note READ note CONSTANT)
    Q_PROPERTY(QString personGlyph READ personGlyph CONSTANT)

public:
    // The default parent lets the QML engine construct the singleton without arguments.
    explicit QuickGradingBadges(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    QString homework() const { return QStringLiteral("HA"); }
    QString material() const { return QStringLiteral("MA"); }
    QString late() const { return QStringLiteral("V"); }
    QString note() const { return QStringLiteral("N"); }
    // Defined in the source file, which keeps the icon header out of this one.
    QString personGlyph() const;
};

}  // namespace sorvantik
