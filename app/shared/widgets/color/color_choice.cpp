/*
 * Converts what QML hands over into C++ colour data: entries become ColorChoice values and
 * JavaScript functions become HueToColor callables. It also samples such a callable around the hue
 * range and picks a check mark colour that contrasts with a swatch.
 */
#include "app/shared/widgets/color/color_choice.h"

#include <QVariantMap>

#include <cmath>

namespace sorvantik {

ColorChoice ColorChoice::from(const QVariant& entry)
{
    if (entry.metaType() == QMetaType::fromType<ColorChoice>()) {
        return entry.value<ColorChoice>();
    }
    // Keys absent from the map leave defaults: an invalid value and colour, empty texts and
    // `taken` false.
    const QVariantMap map = entry.toMap();
    ColorChoice choice;
    choice.value = map.value(QStringLiteral("value"));
    choice.color = map.value(QStringLiteral("color")).value<QColor>();
    choice.label = map.value(QStringLiteral("label")).toString();
    choice.taken = map.value(QStringLiteral("taken")).toBool();
    choice.icon = map.value(QStringLiteral("icon")).toString();
    return choice;
}

QString ColorChoice::accessibleName() const
{
    return taken ? label + QStringLiteral(", schon vergeben") : label;
}

double relativeLuminance(const QColor& color)
{
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    // The weights add up to 1, so white gives 1 and black 0.
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

QColor checkMarkColor(const QColor& color, bool onGradient)
{
    // Pure green has luminance 0.7152 and gets the dark mark; pure red has 0.2126 and gets white.
    if (!onGradient && relativeLuminance(color) > 0.5) {
        QColor nearBlack(Qt::black);
        nearBlack.setAlphaF(0.87f);
        return nearBlack;
    }
    return QColor(Qt::white);
}

HueToColor hueToColorFrom(const QJSValue& function)
{
    if (!function.isCallable()) {
        return {};
    }
    return [function](double hue) {
        QJSValue callable = function;
        return callable.call({QJSValue(hue)}).toVariant().value<QColor>();
    };
}

QList<QColor> hueColors(const HueToColor& hueToColor, int step)
{
    QList<QColor> colors;
    if (!hueToColor || step <= 0) {
        return colors;
    }
    // Step 45 gives nine colours with both 0 and 360 among them; a step that does not divide 360
    // ends earlier, as 100 does at 300.
    for (int hue = 0; hue <= 360; hue += step) {
        colors.append(hueToColor(hue));
    }
    return colors;
}

}  // namespace sorvantik
