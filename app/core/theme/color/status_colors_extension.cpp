/*
 * Builds the status colours from fixed base colours adapted to light or dark, and mixes the tinted
 * grounds that the event markers use too.
 */
#include "app/core/theme/color/status_colors_extension.h"

#include "app/core/theme/app_design_system.h"

namespace sorvantik {

namespace {

StatusColorsExtension build(const ColorScheme& scheme, Brightness brightness)
{
    const auto accent = [brightness](Argb c) {
        return brightness == Brightness::dark ? AppDesignSystem::accentDark(c) : AppDesignSystem::accentLight(c);
    };
    // accentContainerMix reads the mode from the scheme, so this copy carries the requested one.
    // Its surface colours remain those of the scheme passed in.
    ColorScheme mixScheme = scheme;
    mixScheme.brightness = brightness;
    // Filled by position: change, exam, highlight, success, info, then the warning pair. highlight
    // and info share a base colour.
    return {
        accent(0xFFE8590C),
        accent(0xFFAF52DE),
        accent(0xFF007AFF),
        accent(0xFF34C759),
        accent(0xFF007AFF),
        accentContainerMix(mixScheme, 0xFFFFB300),
        AppDesignSystem::onAccentContainer(0xFFFFB300, brightness),
    };
}

}  // namespace

Argb accentContainerMix(const ColorScheme& scheme, Argb base)
{
    const bool dark = scheme.isDark();
    const Argb accent = dark ? AppDesignSystem::accentDark(base) : AppDesignSystem::accentLight(base);
    // The scheme's container shows through the faint accent, so the ground shifts with the theme.
    return blendOver(withOpacity(accent, dark ? 0.22 : 0.15), scheme.surfaceContainerLow);
}

StatusColorsExtension StatusColorsExtension::light(const ColorScheme& scheme)
{
    return build(scheme, Brightness::light);
}

StatusColorsExtension StatusColorsExtension::dark(const ColorScheme& scheme)
{
    return build(scheme, Brightness::dark);
}

StatusColorsExtension StatusColorsExtension::lerp(const std::optional<StatusColorsExtension>& other, double t) const
{
    return other ? lerpColorSet(*this, *other, t, statusColorFields) : *this;
}

}  // namespace sorvantik
