/*
 * Chooses texts and colours for a blocked day from the reason it is blocked; an unblocked day
 * yields none.
 */
#include "app/features/timetable/presentation/cells/day_block_style.h"

#include "app/core/theme/app_design_system.h"

namespace sorvantik {

std::optional<DayBlockStyle> DayBlockStyle::of(const ThemeData& theme, const TimetableDayData& day)
{
    const ColorScheme& scheme = theme.scheme;
    // Blends 8 % of the variant colour over the surface, so the tint already includes the
    // background it sits on.
    const Argb neutral = blendOver(withOpacity(scheme.onSurfaceVariant, 0.08), scheme.surface);
    switch (day.block) {
    case DayBlock::none:
        return std::nullopt;
    case DayBlock::holiday:
        return DayBlockStyle{QStringLiteral("FERIEN"), QStringLiteral("Ferien"),
                             AppDesignSystem::holidayTint(scheme, scheme.surface), scheme.primary};
    case DayBlock::outsideTeachingWindow:
        return DayBlockStyle{QStringLiteral("UNTERRICHTSFREI"), QStringLiteral("frei"), neutral,
                             scheme.onSurfaceVariant};
    case DayBlock::otherSchoolYear: {
        const QString label = day.otherYearLabel.value_or(QString());
        return DayBlockStyle{QStringLiteral("SCHULJAHR ") + label, label, neutral, scheme.onSurfaceVariant};
    }
    }
    // The switch has no default, so compilers can warn about an unhandled DayBlock; only a value
    // outside the enumerators gets here.
    return std::nullopt;
}

}  // namespace sorvantik
