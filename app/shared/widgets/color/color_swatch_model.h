#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// The check mark of one swatch: its glyph and its colour on the swatch's colour or gradient.
class ColorSwatchModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(bool hueCircle READ hueCircle WRITE setHueCircle NOTIFY changed)
    Q_PROPERTY(QColor checkColor READ checkColor NOTIFY changed)
    Q_PROPERTY(QString checkGlyph READ checkGlyph CONSTANT)

public:
    explicit ColorSwatchModel(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool hueCircle() const { return m_hueCircle; }
    void setHueCircle(bool hueCircle);
    QColor checkColor() const;
    QString checkGlyph() const;

Q_SIGNALS:
    void changed();

private:
    QColor m_color;
    bool m_hueCircle = false;
};

}  // namespace sorvantik
