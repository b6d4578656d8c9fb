/*
 * Computes the theme's accent, class and surface colours as stateless conversions. The accent
 * functions take a colour or a bare hue through HCT, keep the hue, and set tone and a chroma limit
 * that depend on the brightness. Class colours do the same from an integer hue. The remaining
 * functions start from a finished colour scheme and pick one of its roles or thin it with an
 * alpha, so the scheme's primary, outline and surface roles must be final before they are called.
 */
#include "app/core/theme/app_design_system.h"

#include "app/core/theme/color/hct.h"

#include <algorithm>

namespace sorvantik {

// Keeps the hue, replaces the tone outright and only ever lowers the chroma. With a cap of 50, a
// chroma of 80 becomes 50, while a nearly grey 5 stays 5, so a grey accent does not turn
// colourful.
Argb AppDesignSystem::clampHct(Argb color, double maxChroma, double tone)
{
    const Hct hct = Hct::fromArgb(color);
    return Hct::from(hct.hue(), std::min(hct.chroma(), maxChroma), tone).toArgb();
}

Argb AppDesignSystem::accentLight(Argb color)
{
    return clampHct(color, 50, 55);
}

Argb AppDesignSystem::accentDark(Argb color)
{
    return clampHct(color, 46, 64);
}

Argb AppDesignSystem::onAccentContainer(Argb color, Brightness brightness)
{
    return brightness == Brightness::dark ? clampHct(color, 46, 76) : clampHct(color, 50, 42);
}

Argb AppDesignSystem::accentLightFromHue(double hue)
{
    // There is no source colour to limit the chroma here, so the full 50 is requested for the hue.
    return Hct::from(hue, 50, 55).toArgb();
}

Argb AppDesignSystem::accentDarkFromHue(double hue)
{
    return Hct::from(hue, 46, 64).toArgb();
}

double AppDesignSystem::hueOf(Argb color)
{
    return Hct::fromArgb(color).hue();
}

Argb AppDesignSystem::classColorForHue(int hue, Brightness brightness)
{
    // The remainder of a negative number is negative in C++, so 360 is added before the second
    // remainder: -30 gives 330, and 725 gives 5.
    const int h = ((hue % 360) + 360) % 360;
    const bool inBand = h >= 70 && h <= 125;
    const bool dark = brightness == Brightness::dark;
    // Hue 90 in dark mode gets chroma 56 and tone 78; hue 200 gets 44 and 70.
    const double chroma = dark ? (inBand ? 56 : 44) : (inBand ? 64 : 48);
    const double tone = dark ? (inBand ? 78 : 70) : (inBand ? 70 : 58);
    return Hct::from(h, chroma, tone).toArgb();
}

Argb AppDesignSystem::classAccent(const ColorScheme& scheme, Brightness brightness, std::optional<int> classHue)
{
    // The test is for presence, not value, so hue 0 counts as a class hue.
    return classHue ? classColorForHue(*classHue, brightness) : scheme.primary;
}

Argb AppDesignSystem::contour(const ColorScheme& scheme)
{
    return withOpacity(scheme.outline, 0.3);
}

Argb AppDesignSystem::menuBandColor(const ColorScheme& scheme)
{
    return scheme.isDark() ? 0xFF34343A : scheme.surfaceContainer;
}

Argb AppDesignSystem::shellGround(const ColorScheme& scheme)
{
    return scheme.isDark() ? scheme.surfaceContainerLowest : scheme.surface;
}

Argb AppDesignSystem::hoverTint(const ColorScheme& scheme)
{
    return withOpacity(scheme.onSurface, 0.06);
}

Argb AppDesignSystem::focusWash(const ColorScheme& scheme)
{
    return withOpacity(scheme.primary, 0.28);
}

BorderDecoration AppDesignSystem::focusRing(const ColorScheme& scheme, double radius)
{
    return {2, scheme.primary, radius > 0 ? radius : 0};
}

BorderDecoration AppDesignSystem::cardHairline(const ColorScheme& scheme)
{
    if (!scheme.isDark()) {
        return {};
    }
    return {0.5, scheme.outlineVariant, 0};
}

Argb AppDesignSystem::holidayTint(const ColorScheme& scheme, Argb base)
{
    // The blend yields an opaque colour, and any alpha in the base is ignored.
    return blendOver(withOpacity(scheme.primary, 0.12), base);
}

BoxShadow AppDesignSystem::lightModeShadow()
{
    return {withOpacity(0xFF000000, 0.05), 0, 4, 10};
}

std::optional<BoxShadow> AppDesignSystem::getShadow(Brightness brightness)
{
    if (brightness == Brightness::dark) {
        return std::nullopt;
    }
    return lightModeShadow();
}

}  // namespace sorvantik
