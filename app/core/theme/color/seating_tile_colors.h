#pragma once

#include "app/core/theme/color/color_scheme.h"

#include <optional>

namespace sorvantik {

// The colours of a seat tile: its ground, the name and icons on it, the round avatar.
struct SeatingTileColors
{
    Argb tile = 0, onTile = 0, avatar = 0;

    static SeatingTileColors fromScheme(const ColorScheme& scheme);
    SeatingTileColors lerp(const std::optional<SeatingTileColors>& other, double t) const;

    bool operator==(const SeatingTileColors&) const = default;
};

inline constexpr auto seatingTileFields = std::to_array<ColorField<SeatingTileColors>>({
    {"tile", &SeatingTileColors::tile},
    {"onTile", &SeatingTileColors::onTile},
    {"avatar", &SeatingTileColors::avatar},
});

}  // namespace sorvantik
