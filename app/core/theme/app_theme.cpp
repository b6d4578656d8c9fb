/*
 * Builds complete themes from one accent colour and adapts them afterwards. The accent first
 * becomes a colour scheme, from which the extensions, page background and focus colour are then
 * derived by value. Density and text size are applied to a finished theme as a separate step, and
 * two finished themes can be interpolated. A later change to a theme's scheme does not reach the
 * colours already derived from it.
 */
#include "app/core/theme/app_theme.h"

#include "app/core/theme/app_design_system.h"

namespace sorvantik {

namespace {

ColorScheme schemeFor(Argb accent, Brightness brightness)
{
    const bool dark = brightness == Brightness::dark;
    // The seed fills the whole scheme first; a role that is not assigned below keeps its seeded
    // value.
    ColorScheme s = ColorScheme::fromSeed(accent, brightness);
    // Must precede the container and secondary roles, which are computed or copied from the
    // primary colour.
    s.primary = dark ? AppDesignSystem::accentDark(accent) : AppDesignSystem::accentLight(accent);
    s.onPrimary = 0xFFFFFFFF;
    // The tint is flattened to an opaque colour. In light mode 0.15 becomes alpha 38, so a primary
    // channel of 61 over white gives 61 * 38/255 + 255 * 217/255, about 226.
    s.primaryContainer =
        dark ? blendOver(withOpacity(s.primary, 0.3), 0xFF24242A) : blendOver(withOpacity(s.primary, 0.15), 0xFFFFFFFF);
    s.onPrimaryContainer = AppDesignSystem::onAccentContainer(accent, brightness);
    s.secondary = s.primary;
    s.onSecondary = 0xFFFFFFFF;
    s.secondaryContainer = s.primaryContainer;
    s.onSecondaryContainer = s.onPrimaryContainer;
    s.surface = dark ? 0xFF121212 : 0xFFFAF7F2;
    s.surfaceContainerLowest = dark ? 0xFF0E0E0E : 0xFFFFFFFF;
    s.surfaceContainerLow = dark ? 0xFF24242A : 0xFFFFFFFF;
    s.surfaceContainer = dark ? 0xFF2A2A2F : 0xFFF0ECE6;
    s.surfaceContainerHigh = dark ? 0xFF313137 : 0xFFE8E5DF;
    s.surfaceContainerHighest = dark ? 0xFF3C3C42 : 0xFFE1DED7;
    s.onSurface = dark ? 0xFFE5E5EA : 0xFF1C1C1E;
    s.onSurfaceVariant = dark ? 0xFFAEAEB5 : 0xFF5C5C61;
    s.outline = 0xFF8E8E93;
    s.outlineVariant = dark ? 0xFF38383A : 0xFFE1DED7;
    return s;
}

ThemeData base(const ColorScheme& scheme, const StatusColorsExtension& status)
{
    ThemeData theme;
    theme.scheme = scheme;
    theme.statusColors = status;
    theme.eventColors = EventColorsExtension::fromScheme(scheme);
    theme.seatingTileColors = SeatingTileColors::fromScheme(scheme);
    theme.pageBackground = scheme.surface;
    theme.focusColor = AppDesignSystem::focusWash(scheme);
    return theme;
}

template<typename Extension>
std::optional<Extension> lerpExtension(const std::optional<Extension>& from, const std::optional<Extension>& to,
                                       double t)
{
    // Without both ends there is nothing to interpolate, so the target's state applies at once,
    // even at t = 0, and may itself be empty.
    if (!from || !to) {
        return to;
    }
    return from->lerp(to, t);
}

}  // namespace

ThemeData ThemeData::lerp(const ThemeData& from, const ThemeData& to, double t)
{
    // Starting from a copy of the target means density, visual density and font factor jump to
    // their final values at the first step, while the colours below move gradually.
    ThemeData result = to;
    result.scheme = ColorScheme::lerp(from.scheme, to.scheme, t);
    result.statusColors = lerpExtension(from.statusColors, to.statusColors, t);
    result.eventColors = lerpExtension(from.eventColors, to.eventColors, t);
    result.seatingTileColors = lerpExtension(from.seatingTileColors, to.seatingTileColors, t);
    result.pageBackground = lerpArgb(from.pageBackground, to.pageBackground, t);
    result.focusColor = lerpArgb(from.focusColor, to.focusColor, t);
    return result;
}

ThemeData AppTheme::lightTheme(Argb accent)
{
    const ColorScheme scheme = schemeFor(accent, Brightness::light);
    return base(scheme, StatusColorsExtension::light(scheme));
}

ThemeData AppTheme::darkTheme(Argb accent)
{
    const ColorScheme scheme = schemeFor(accent, Brightness::dark);
    return base(scheme, StatusColorsExtension::dark(scheme));
}

// Works on its own copy and leaves the colours alone. At a text scale of 1.3, compact becomes
// standard with font factor 1.0, while comfort keeps visual density 1 but drops from 1.15 to 1.0.
ThemeData AppTheme::applyDensity(ThemeData theme, AppDensity density, double textScale)
{
    const bool large = textScale >= 1.3;
    if (large && density == AppDensity::compact) {
        density = AppDensity::standard;
    }
    theme.density = density;
    switch (density) {
    case AppDensity::compact:
        theme.visualDensity = -2;
        theme.fontFactor = 0.9;
        break;
    case AppDensity::standard:
        theme.visualDensity = 0;
        theme.fontFactor = 1.0;
        break;
    case AppDensity::comfort:
        theme.visualDensity = 1;
        theme.fontFactor = 1.15;
        break;
    }
    // Has to follow the switch, which would otherwise overwrite the factor.
    if (large) {
        theme.fontFactor = 1.0;
    }
    return theme;
}

StatusColorsExtension AppTheme::statusColors(const ThemeData& theme)
{
    return theme.statusColors ? *theme.statusColors : StatusColorsExtension::light(theme.scheme);
}

ThemeData paperGroundTheme(ThemeData theme)
{
    if (theme.brightness() == Brightness::light) {
        // Only the page background changes; the scheme's surface colour stays opaque for whatever
        // else is painted with it.
        theme.pageBackground = 0x00000000;
    }
    return theme;
}

}  // namespace sorvantik
