/*
 * Supplies the check glyph for a swatch and a colour for it that suits the swatch's background.
 * Setters emit changed() only for a different value, and checkColor() is worked out from the
 * stored state on each call.
 */
#include "app/shared/widgets/color_swatch_model.h"

#include "app/core/theme/material_icon.h"
#include "app/shared/widgets/color_choice.h"

namespace sorvantik {

void ColorSwatchModel::setColor(const QColor& color)
{
    if (m_color == color) {
        return;
    }
    m_color = color;
    Q_EMIT changed();
}

void ColorSwatchModel::setOnGradient(bool onGradient)
{
    if (m_onGradient == onGradient) {
        return;
    }
    m_onGradient = onGradient;
    Q_EMIT changed();
}

QColor ColorSwatchModel::checkColor() const
{
    return checkMarkColor(m_color, m_onGradient);
}

QString ColorSwatchModel::checkGlyph() const
{
    return iconText(materialIcon("check"));
}

}  // namespace sorvantik
