/*
 * Holds the colours of a theme as plain values, next to the light or dark mode they belong to.
 * fromSeed fills such a value, lerp makes one between two others, and the table at the end ties
 * names to fields so that code can walk over the roles. The colour sets for events, statuses and
 * seat tiles are derived from a scheme and follow the same pattern of a struct with a field table.
 * A new role needs its field, a row in that table and a tone rule in the source file.
 */
#pragma once

#include "app/core/theme/color/argb.h"

namespace sorvantik {

enum class Brightness { light, dark };

// The colour roles of a theme.
struct ColorScheme
{
    // Not a colour, so it has no row in colorSchemeRoles and has to be settled apart from the
    // blended roles.
    Brightness brightness = Brightness::light;
    // Zero includes the alpha byte: a default-constructed scheme is transparent black throughout.
    Argb primary = 0, onPrimary = 0, primaryContainer = 0, onPrimaryContainer = 0;
    Argb secondary = 0, onSecondary = 0, secondaryContainer = 0, onSecondaryContainer = 0;
    Argb tertiary = 0, onTertiary = 0, tertiaryContainer = 0, onTertiaryContainer = 0;
    Argb error = 0, onError = 0, errorContainer = 0, onErrorContainer = 0;
    Argb background = 0, onBackground = 0;
    Argb surface = 0, onSurface = 0, surfaceVariant = 0, onSurfaceVariant = 0;
    // fromSeed runs these from tone 100 down to 90 in light and from 4 up to 22 in dark, so a
    // higher container moves away from the lowest one in both.
    Argb surfaceContainerLowest = 0, surfaceContainerLow = 0, surfaceContainer = 0, surfaceContainerHigh = 0,
         surfaceContainerHighest = 0;
    Argb outline = 0, outlineVariant = 0;
    Argb inverseSurface = 0, onInverseSurface = 0, inversePrimary = 0;
    // fromSeed gives shadow and scrim tone 0, plain black, in both modes, and surfaceTint the
    // tones of primary.
    Argb shadow = 0, scrim = 0, surfaceTint = 0;

    bool isDark() const { return brightness == Brightness::dark; }

    // The tonal-spot scheme of a seed colour: primary (h, 36), secondary (h, 16), tertiary
    // (h + 60, 24), neutral (h, 6), neutral variant (h, 8) and error (25, 84).
    static ColorScheme fromSeed(Argb seed, Brightness brightness);
    // Role by role; the brightness is the target's.
    static ColorScheme lerp(const ColorScheme& from, const ColorScheme& to, double t);

    // Compares the brightness too: schemes with equal colours but different modes are unequal.
    bool operator==(const ColorScheme&) const = default;
};

// Every role by its name, as QML reads it.
inline constexpr auto colorSchemeRoles = std::to_array<ColorField<ColorScheme>>({
    {"primary", &ColorScheme::primary},
    {"onPrimary", &ColorScheme::onPrimary},
    {"primaryContainer", &ColorScheme::primaryContainer},
    {"onPrimaryContainer", &ColorScheme::onPrimaryContainer},
    {"secondary", &ColorScheme::secondary},
    {"onSecondary", &ColorScheme::onSecondary},
    {"secondaryContainer", &ColorScheme::secondaryContainer},
    {"onSecondaryContainer", &ColorScheme::onSecondaryContainer},
    {"tertiary", &ColorScheme::tertiary},
    {"onTertiary", &ColorScheme::onTertiary},
    {"tertiaryContainer", &ColorScheme::tertiaryContainer},
    {"onTertiaryContainer", &ColorScheme::onTertiaryContainer},
    {"error", &ColorScheme::error},
    {"onError", &ColorScheme::onError},
    {"errorContainer", &ColorScheme::errorContainer},
    {"onErrorContainer", &ColorScheme::onErrorContainer},
    {"background", &ColorScheme::background},
    {"onBackground", &ColorScheme::onBackground},
    {"surface", &ColorScheme::surface},
    {"onSurface", &ColorScheme::onSurface},
    {"surfaceVariant", &ColorScheme::surfaceVariant},
    {"onSurfaceVariant", &ColorScheme::onSurfaceVariant},
    {"surfaceContainerLowest", &ColorScheme::surfaceContainerLowest},
    {"surfaceContainerLow", &ColorScheme::surfaceContainerLow},
    {"surfaceContainer", &ColorScheme::surfaceContainer},
    {"surfaceContainerHigh", &ColorScheme::surfaceContainerHigh},
    {"surfaceContainerHighest", &ColorScheme::surfaceContainerHighest},
    {"outline", &ColorScheme::outline},
    {"outlineVariant", &ColorScheme::outlineVariant},
    {"inverseSurface", &ColorScheme::inverseSurface},
    {"onInverseSurface", &ColorScheme::onInverseSurface},
    {"inversePrimary", &ColorScheme::inversePrimary},
    {"shadow", &ColorScheme::shadow},
    {"scrim", &ColorScheme::scrim},
    {"surfaceTint", &ColorScheme::surfaceTint},
});

}  // namespace sorvantik
