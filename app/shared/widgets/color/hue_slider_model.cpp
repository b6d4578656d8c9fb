/*
 * Derives the slider's track colours, overlay and texts from the current hue and the caller's
 * colour function. Every change emits the one shared signal, so bindings read all of these again,
 * the track included.
 */
#include "app/shared/widgets/color/hue_slider_model.h"

#include <cmath>

namespace sorvantik {

void HueSliderModel::setHue(qreal hue)
{
    if (m_hue == hue) {
        return;
    }
    // Stored as given, without clamping to maxHue.
    m_hue = hue;
    Q_EMIT changed();
}

void HueSliderModel::setHueToColorFunction(const QJSValue& function)
{
    m_hueToColorFunction = function;
    m_hueToColor = hueToColorFrom(function);
    Q_EMIT changed();
}

void HueSliderModel::setHueToColor(HueToColor hueToColor)
{
    m_hueToColor = std::move(hueToColor);
    Q_EMIT changed();
}

QVariantList HueSliderModel::trackColors() const
{
    QVariantList colors;
    // Step 24 gives 16 colours, both ends included.
    for (const QColor& color : hueColors(m_hueToColor, trackHueStep)) {
        colors.append(color);
    }
    return colors;
}

QColor HueSliderModel::overlayColor() const
{
    if (!m_hueToColor) {
        return QColor(Qt::transparent);
    }
    QColor color = m_hueToColor(m_hue);
    // Replaces whatever alpha the caller's colour had.
    color.setAlphaF(0.1f);
    return color;
}

QString HueSliderModel::valueLabel() const
{
    // Rounds to the nearest whole degree, halves upward for positive hues: 23.5 shows as 24°.
    return QString::number(std::lround(m_hue)) + QStringLiteral("°");
}

QString HueSliderModel::accessibleValue() const
{
    return QStringLiteral("Farbton ") + QString::number(std::lround(m_hue)) + QStringLiteral(" Grad");
}

}  // namespace sorvantik
