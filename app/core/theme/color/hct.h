#pragma once

#include <QtGlobal>

namespace sorvantik {

// A colour in HCT: CAM16 hue and chroma with CIE L* as tone. An Hct always stands for a
// displayable, opaque sRGB colour; hue, chroma and tone are measured on that colour.
class Hct
{
public:
    static Hct fromArgb(quint32 argb);
    // The sRGB colour of the given hue and tone whose chroma comes closest to the request:
    // chroma is lowered where the request lies outside the gamut, hue and tone are kept.
    static Hct from(double hue, double chroma, double tone);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    double tone() const { return m_tone; }
    quint32 toArgb() const { return m_argb; }

private:
    explicit Hct(quint32 argb);

    quint32 m_argb = 0xFF000000;
    double m_hue = 0;
    double m_chroma = 0;
    double m_tone = 0;
};

}  // namespace sorvantik
