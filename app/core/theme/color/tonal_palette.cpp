/*
 * Resolves a tone through Hct, which lowers the chroma outside the gamut.
 */
#include "app/core/theme/color/tonal_palette.h"

#include "app/core/theme/color/hct.h"

namespace sorvantik {

Argb TonalPalette::tone(double tone) const
{
    return Hct::from(m_hue, m_chroma, tone).toArgb();
}

}  // namespace sorvantik
