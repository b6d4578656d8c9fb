#pragma once

#include <QColor>
#include <QJSValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <functional>

namespace sorvantik {

// The colour a caller gives for a hue in degrees (0–360).
using HueToColor = std::function<QColor(double hue)>;

// One predefined swatch of a colour row. `value` is whatever the caller selects with it (a class
// colour index, an accent colour); values compare by value.
struct ColorChoice
{
    Q_GADGET
    Q_PROPERTY(QVariant value MEMBER value)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool taken MEMBER taken)
    Q_PROPERTY(QString icon MEMBER icon)

public:
    QVariant value;
    QColor color;
    QString label;
    // Already used elsewhere (another class has the colour); it can still be chosen.
    bool taken = false;
    // The glyph drawn on the swatch while it is not selected; empty for none.
    QString icon;

    // From a ColorChoice or a map of the same keys (a JavaScript object).
    static ColorChoice from(const QVariant& entry);
    // The swatch's accessible name: a taken one says so.
    QString accessibleName() const;
};

// Relative luminance of a colour (sRGB, 0 = black, 1 = white).
double relativeLuminance(const QColor& color);
// The check mark on a selected swatch: white on a gradient; on a plain colour near-black (black
// at 87 %) when its luminance is above 0.5, white otherwise.
QColor checkMarkColor(const QColor& color, bool onGradient);
// A JavaScript function from a hue to a colour as a HueToColor; none when it is no function.
HueToColor hueToColorFrom(const QJSValue& function);
// The caller's colours for the hues 0, step, 2·step … 360.
QList<QColor> hueColors(const HueToColor& hueToColor, int step);

}  // namespace sorvantik

Q_DECLARE_METATYPE(sorvantik::ColorChoice)
