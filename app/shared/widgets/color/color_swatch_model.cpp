/*
 * Supplies a swatch's check glyph and the glyph's colour. The setters ignore equal values and
 * otherwise emit changed(), upon which bindings read checkColor() again; it is computed on each
 * call from the stored colour and the gradient flag.
 */
#include "app/shared/widgets/color/color_swatch_model.h"

#include "app/core/theme/material_icon.h"
#include "app/shared/widgets/color/color_choice.h"

namespace sorvantik {

void ColorSwatchModel::setColor(const QColor& color)
{
    if (m_color == color) {
        return;
    }
    m_color = color;
    Q_EMIT changed();
}

void ColorSwatchModel::setHueCircle(bool hueCircle)
{
    if (m_hueCircle == hueCircle) {
        return;
    }
    m_hueCircle = hueCircle;
    Q_EMIT changed();
}

QColor ColorSwatchModel::checkColor() const
{
    return checkMarkColor(m_color, m_hueCircle);
}

QString ColorSwatchModel::checkGlyph() const
{
    return iconText(materialIcon<"check">());
}

}  // namespace sorvantik
