#pragma once

#include <array>
#include <string_view>

namespace sorvantik {

struct TextStyle
{
    std::string_view name;
    double pixelSize;
    int weight;
    double letterSpacing;
    double lineHeight;  // a multiple of the size
};

inline constexpr std::string_view appFontFamily = "Roboto";

// The type scale of the app's texts at font factor 1, with the menu label of the rail and the
// navigation bar and the text of raised buttons.
inline constexpr auto appTextStyles = std::to_array<TextStyle>({
    {"displayLarge", 57, 400, -0.25, 64.0 / 57},
    {"displayMedium", 45, 400, 0, 52.0 / 45},
    {"displaySmall", 36, 400, 0, 44.0 / 36},
    {"headlineLarge", 32, 400, 0, 40.0 / 32},
    {"headlineMedium", 28, 400, 0, 36.0 / 28},
    {"headlineSmall", 24, 400, 0, 32.0 / 24},
    {"titleLarge", 22, 400, 0, 28.0 / 22},
    {"titleMedium", 16, 500, 0.15, 24.0 / 16},
    {"titleSmall", 14, 500, 0.1, 20.0 / 14},
    {"bodyLarge", 16, 400, 0.5, 24.0 / 16},
    {"bodyMedium", 14, 400, 0.25, 20.0 / 14},
    {"bodySmall", 12, 400, 0.4, 16.0 / 12},
    {"labelLarge", 14, 500, 0.1, 20.0 / 14},
    {"labelMedium", 12, 500, 0.5, 16.0 / 12},
    {"labelSmall", 11, 500, 0.5, 16.0 / 11},
    {"menuLabel", 12, 600, 0.5, 1.33},
    {"primaryButton", 16, 700, 0, 1.25},
});

}  // namespace sorvantik
