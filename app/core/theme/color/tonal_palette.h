#pragma once

#include "app/core/theme/color/argb.h"

namespace sorvantik {

// All tones of one hue and chroma: the raw material of a generated colour scheme.
class TonalPalette
{
public:
    TonalPalette(double hue, double chroma)
        : m_hue(hue)
        , m_chroma(chroma)
    {
    }

    Argb tone(double tone) const;
    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

private:
    double m_hue;
    double m_chroma;
};

}  // namespace sorvantik
