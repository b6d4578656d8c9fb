#pragma once

#include "app/core/theme/color/color_scheme.h"

#include <optional>

namespace sorvantik {

// The theme's colours for lesson changes, exams, flags, toasts and warnings.
struct StatusColorsExtension
{
    Argb change = 0, exam = 0, highlight = 0, success = 0, info = 0, warningContainer = 0, onWarningContainer = 0;

    static StatusColorsExtension light(const ColorScheme& scheme);
    static StatusColorsExtension dark(const ColorScheme& scheme);
    // Without another instance the colours stay as they are.
    StatusColorsExtension lerp(const std::optional<StatusColorsExtension>& other, double t) const;

    bool operator==(const StatusColorsExtension&) const = default;
};

inline constexpr auto statusColorFields = std::to_array<ColorField<StatusColorsExtension>>({
    {"change", &StatusColorsExtension::change},
    {"exam", &StatusColorsExtension::exam},
    {"highlight", &StatusColorsExtension::highlight},
    {"success", &StatusColorsExtension::success},
    {"info", &StatusColorsExtension::info},
    {"warningContainer", &StatusColorsExtension::warningContainer},
    {"onWarningContainer", &StatusColorsExtension::onWarningContainer},
});

// The accent of a base colour, at opacity 0.15 (light) or 0.22 (dark), over the scheme's low
// container: the ground of the status and event containers.
Argb accentContainerMix(const ColorScheme& scheme, Argb base);

}  // namespace sorvantik
