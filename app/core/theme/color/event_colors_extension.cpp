/*
 * Derives the marker colours by sending each base colour through two shared helpers, one for the
 * ground and one for what stands on it.
 */
#include "app/core/theme/color/event_colors_extension.h"

#include "app/core/theme/app_design_system.h"
#include "app/core/theme/color/status_colors_extension.h"

namespace sorvantik {

EventColorsExtension EventColorsExtension::fromScheme(const ColorScheme& scheme)
{
    const auto onContainer = [&](Argb c) { return AppDesignSystem::onAccentContainer(c, scheme.brightness); };
    const auto container = [&](Argb c) { return accentContainerMix(scheme, c); };
    // Filled by position, in the order homework, material, late, excused, absent. Only absent
    // takes its base from the scheme, so it follows the theme's error colour.
    return {
        container(0xFFFF3B30),   onContainer(0xFFFF3B30),   container(0xFF007AFF), onContainer(0xFF007AFF),
        container(0xFFE8590C),   onContainer(0xFFE8590C),   container(0xFF34C759), onContainer(0xFF34C759),
        container(scheme.error), onContainer(scheme.error),
    };
}

EventColorsExtension EventColorsExtension::lerp(const std::optional<EventColorsExtension>& other, double t) const
{
    return other ? lerpColorSet(*this, *other, t, eventColorFields) : *this;
}

}  // namespace sorvantik
