/*
 * Declares a QML singleton that gives quick-grading avatars their badge texts and the person
 * glyph. It holds no state, and its properties are CONSTANT, so bindings take each text as fixed
 * and get no change signal.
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
    explicit QuickGradingBadges(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    QString homework() const;
    QString material() const;
    QString late() const;
    QString note() const;
    QString personGlyph() const;
};

}  // namespace sorvantik
