/*
 * Picks the seat colours straight from a scheme's surface roles.
 */
#include "app/core/theme/color/seating_tile_colors.h"

namespace sorvantik {

SeatingTileColors SeatingTileColors::fromScheme(const ColorScheme& scheme)
{
    // In a fromSeed scheme the avatar is darker than its tile either way: tone 17 on 22 in dark,
    // 94 on 100 in light.
    if (scheme.isDark()) {
        return {scheme.surfaceContainerHighest, scheme.onSurface, scheme.surfaceContainerHigh};
    }
    return {scheme.surfaceContainerLowest, scheme.onSurfaceVariant, scheme.surfaceContainer};
}

SeatingTileColors SeatingTileColors::lerp(const std::optional<SeatingTileColors>& other, double t) const
{
    return other ? lerpColorSet(*this, *other, t, seatingTileFields) : *this;
}

}  // namespace sorvantik
