#pragma once

#include "app/core/theme/color/argb.h"

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// The vector shapes of the brand mark, parsed from assets/brand once per process.
struct BrandShapes
{
    QPainterPath glyph;
    QPainterPath wordmarkSignet;
    QPainterPath wordmarkLetters;

    static const BrandShapes& instance();
    static constexpr Argb brandBlue = 0xFF3D87D6;
};

// The signet alone, in the brand blue; as wide as 0.7959 times its height. Decoration only.
class BrandGlyphItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr double aspect = 0.7959158157949573;
    explicit BrandGlyphItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
};

// The signet in the brand blue and the name "Sorvantik" in the text colour; as wide as 4.9456
// times its height. Only a change of the text colour repaints it.
class BrandWordmarkItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QString label READ label CONSTANT)

public:
    static constexpr double aspect = 4.94557513163224;
    explicit BrandWordmarkItem(QQuickItem* parent = nullptr);

    // What assistive technology reads for the wordmark.
    QString label() const { return QStringLiteral("Sorvantik"); }
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void colorChanged();

private:
    QColor m_color{0xFF1C1C1E};
};

}  // namespace sorvantik
