#pragma once

#include "app/core/theme/color/argb.h"
#include "app/core/theme/color/color_scheme.h"

#include <optional>

namespace sorvantik {

// A border all round (width 0: none) with square corners when the radius is 0.
struct BorderDecoration
{
    double width = 0;
    Argb color = 0;
    double radius = 0;
};

struct BoxShadow
{
    Argb color = 0;
    double dx = 0;
    double dy = 0;
    double blurRadius = 0;
};

// The one place where the app's colours are derived: pure functions of the accent colour, the
// class hues and the theme's colour scheme.
class AppDesignSystem
{
public:
    static Argb accentLight(Argb color);
    static Argb accentDark(Argb color);
    static Argb onAccentContainer(Argb color, Brightness brightness);
    static Argb accentLightFromHue(double hue);
    static Argb accentDarkFromHue(double hue);
    static double hueOf(Argb color);
    // The yellow to yellow-green hues (70–125) need more tone to stay clear.
    static Argb classColorForHue(int hue, Brightness brightness);
    static Argb classAccent(const ColorScheme& scheme, Brightness brightness, std::optional<int> classHue);

    static Argb contour(const ColorScheme& scheme);
    static Argb menuBandColor(const ColorScheme& scheme);
    static Argb shellGround(const ColorScheme& scheme);
    static Argb hoverTint(const ColorScheme& scheme);
    static Argb focusWash(const ColorScheme& scheme);
    static BorderDecoration focusRing(const ColorScheme& scheme, double radius);
    static BorderDecoration cardHairline(const ColorScheme& scheme);
    static Argb holidayTint(const ColorScheme& scheme, Argb base);
    static BoxShadow lightModeShadow();
    static std::optional<BoxShadow> getShadow(Brightness brightness);

private:
    static Argb clampHct(Argb color, double maxChroma, double tone);
};

}  // namespace sorvantik
