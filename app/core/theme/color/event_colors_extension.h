/*
 * Describes the marker colours as pairs of a ground and the colour drawn on it, computed from a
 * scheme and open to blending with another set.
 */
#pragma once

#include "app/core/theme/color/color_scheme.h"

#include <optional>

namespace sorvantik {

// Container and on-container colours of the daily-entry markers.
struct EventColorsExtension
{
    // fromScheme fills the fields by position, so reordering them would swap colours without a
    // compile error.
    Argb homeworkContainer = 0, onHomeworkContainer = 0;
    Argb materialContainer = 0, onMaterialContainer = 0;
    Argb lateContainer = 0, onLateContainer = 0;
    Argb excusedContainer = 0, onExcusedContainer = 0;
    Argb absentContainer = 0, onAbsentContainer = 0;

    static EventColorsExtension fromScheme(const ColorScheme& scheme);
    // Without another set the result is a copy of this one, whatever t is.
    EventColorsExtension lerp(const std::optional<EventColorsExtension>& other, double t) const;

    bool operator==(const EventColorsExtension&) const = default;
};

// lerp hands this table to the blending helper, so a field added above needs its row here as well.
inline constexpr auto eventColorFields = std::to_array<ColorField<EventColorsExtension>>({
    {"homeworkContainer", &EventColorsExtension::homeworkContainer},
    {"onHomeworkContainer", &EventColorsExtension::onHomeworkContainer},
    {"materialContainer", &EventColorsExtension::materialContainer},
    {"onMaterialContainer", &EventColorsExtension::onMaterialContainer},
    {"lateContainer", &EventColorsExtension::lateContainer},
    {"onLateContainer", &EventColorsExtension::onLateContainer},
    {"excusedContainer", &EventColorsExtension::excusedContainer},
    {"onExcusedContainer", &EventColorsExtension::onExcusedContainer},
    {"absentContainer", &EventColorsExtension::absentContainer},
    {"onAbsentContainer", &EventColorsExtension::onAbsentContainer},
});

}  // namespace sorvantik
