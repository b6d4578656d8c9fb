/*
 * Turns one seed colour into a full light or dark theme, and blends two themes. Only the hue of
 * the seed is used: it feeds the tonal palettes, whose chromas are set here, and a table then
 * tells for each role which palette to ask and at which tone. A new role therefore takes a row in
 * that table besides its field and name in the header; without the row it would stay 0, fully
 * transparent.
 */
#include "app/core/theme/color/color_scheme.h"

#include "app/core/theme/color/hct.h"
#include "app/core/theme/color/tonal_palette.h"

namespace sorvantik {

namespace {

// The values index the palettes array in fromSeed, so both must keep the same order.
enum class Palette { primary, secondary, tertiary, neutral, neutralVariant, error };

struct ToneRule
{
    // A pointer to member, so that one loop in fromSeed can fill the fields without naming them.
    Argb ColorScheme::*member;
    Palette palette;
    // L* from 0 (black) to 100 (white). Primary at 40 carries onPrimary at 100 in light, 80
    // carries 20 in dark.
    double light;
    double dark;
};

// The tone of every role in light and in dark schemes.
const ToneRule toneRules[] = {
    {&ColorScheme::primary, Palette::primary, 40, 80},
    {&ColorScheme::onPrimary, Palette::primary, 100, 20},
    {&ColorScheme::primaryContainer, Palette::primary, 90, 30},
    {&ColorScheme::onPrimaryContainer, Palette::primary, 10, 90},
    {&ColorScheme::secondary, Palette::secondary, 40, 80},
    {&ColorScheme::onSecondary, Palette::secondary, 100, 20},
    {&ColorScheme::secondaryContainer, Palette::secondary, 90, 30},
    {&ColorScheme::onSecondaryContainer, Palette::secondary, 10, 90},
    {&ColorScheme::tertiary, Palette::tertiary, 40, 80},
    {&ColorScheme::onTertiary, Palette::tertiary, 100, 20},
    {&ColorScheme::tertiaryContainer, Palette::tertiary, 90, 30},
    {&ColorScheme::onTertiaryContainer, Palette::tertiary, 10, 90},
    {&ColorScheme::error, Palette::error, 40, 80},
    {&ColorScheme::onError, Palette::error, 100, 20},
    {&ColorScheme::errorContainer, Palette::error, 90, 30},
    {&ColorScheme::onErrorContainer, Palette::error, 10, 90},
    {&ColorScheme::background, Palette::neutral, 98, 6},
    {&ColorScheme::onBackground, Palette::neutral, 10, 90},
    {&ColorScheme::surface, Palette::neutral, 98, 6},
    {&ColorScheme::onSurface, Palette::neutral, 10, 90},
    {&ColorScheme::surfaceVariant, Palette::neutralVariant, 90, 30},
    {&ColorScheme::onSurfaceVariant, Palette::neutralVariant, 30, 80},
    {&ColorScheme::surfaceContainerLowest, Palette::neutral, 100, 4},
    {&ColorScheme::surfaceContainerLow, Palette::neutral, 96, 10},
    {&ColorScheme::surfaceContainer, Palette::neutral, 94, 12},
    {&ColorScheme::surfaceContainerHigh, Palette::neutral, 92, 17},
    {&ColorScheme::surfaceContainerHighest, Palette::neutral, 90, 22},
    {&ColorScheme::outline, Palette::neutralVariant, 50, 60},
    {&ColorScheme::outlineVariant, Palette::neutralVariant, 80, 30},
    {&ColorScheme::inverseSurface, Palette::neutral, 20, 90},
    {&ColorScheme::onInverseSurface, Palette::neutral, 95, 20},
    {&ColorScheme::inversePrimary, Palette::primary, 80, 40},
    {&ColorScheme::shadow, Palette::neutral, 0, 0},
    {&ColorScheme::scrim, Palette::neutral, 0, 0},
    {&ColorScheme::surfaceTint, Palette::primary, 40, 80},
};

}  // namespace

ColorScheme ColorScheme::fromSeed(Argb seed, Brightness brightness)
{
    // The seed's chroma and tone are dropped: a dull and a vivid seed of equal hue give the same
    // scheme.
    const double hue = Hct::fromArgb(seed).hue();
    // hue + 60 may pass 360; Hct::from wraps it, so a seed hue of 330 gives 390 and then 30. The
    // error palette does not depend on the seed.
    const TonalPalette palettes[] = {
        TonalPalette(hue, 36), TonalPalette(hue, 16), TonalPalette(hue + 60, 24),
        TonalPalette(hue, 6),  TonalPalette(hue, 8),  TonalPalette(25, 84),
    };
    ColorScheme scheme;
    scheme.brightness = brightness;
    for (const ToneRule& rule : toneRules) {
        const double tone = brightness == Brightness::dark ? rule.dark : rule.light;
        scheme.*rule.member = palettes[int(rule.palette)].tone(tone);
    }
    return scheme;
}

ColorScheme ColorScheme::lerp(const ColorScheme& from, const ColorScheme& to, double t)
{
    return lerpColorSet(from, to, t, colorSchemeRoles);
}

}  // namespace sorvantik
