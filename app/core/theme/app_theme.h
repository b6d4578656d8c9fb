#pragma once

#include "app/core/theme/color/color_scheme.h"
#include "app/core/theme/color/event_colors_extension.h"
#include "app/core/theme/color/seating_tile_colors.h"
#include "app/core/theme/color/status_colors_extension.h"
#include "app/core/utils/responsive.h"

#include <optional>

namespace sorvantik {

// A theme: the colour scheme, the app's colour extensions, and what the density and the
// teacher's text size make of the controls and the texts.
struct ThemeData
{
    ColorScheme scheme;
    std::optional<StatusColorsExtension> statusColors;
    std::optional<EventColorsExtension> eventColors;
    std::optional<SeatingTileColors> seatingTileColors;
    Argb pageBackground = 0;
    Argb focusColor = 0;
    AppDensity density = AppDensity::standard;
    // Units of visual density on both axes: −2 compact, 0 standard, +1 comfort; each unit makes a
    // control 4 pixels taller.
    int visualDensity = 0;
    double fontFactor = 1.0;

    Brightness brightness() const { return scheme.brightness; }
    // Colours interpolated, the rest as in `to`.
    static ThemeData lerp(const ThemeData& from, const ThemeData& to, double t);

    bool operator==(const ThemeData&) const = default;
};

class AppTheme
{
public:
    static ThemeData lightTheme(Argb accent);
    static ThemeData darkTheme(Argb accent);
    // Text 1.3 times larger or more already reads large: compact turns standard and the font
    // factor stays 1.
    static ThemeData applyDensity(ThemeData theme, AppDensity density, double textScale);
    // The theme's status colours; a theme without them gets the light ones of its scheme.
    static StatusColorsExtension statusColors(const ThemeData& theme);
    static constexpr int densityStep = 4;
};

// The theme of a page on the paper ground: in a light theme its page background is transparent so
// that the grain shows; a dark theme stays as it is.
ThemeData paperGroundTheme(ThemeData theme);

}  // namespace sorvantik
