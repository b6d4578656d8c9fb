/*
 * Turns a tone of the palette's hue and chroma into ARGB.
 */
#include "app/core/theme/tonal_palette.h"

#include "app/core/theme/hct.h"

namespace sorvantik {

Argb TonalPalette::tone(double tone) const
{
    return Hct::from(m_hue, m_chroma, tone).toArgb();
}

}  // namespace sorvantik
