/*
 * Decides, from plain values and without reading or storing anything, whether a stored choice
 * moves on and whether that move still needs its notice.
 */
#include "packages/school_year/school_year_rollover_policy.h"

#include "packages/core/school_year/school_year_label.h"

namespace sorvantik {

std::optional<QString> SchoolYearRolloverPolicy::pendingRollover(const QString& currentLabel,
                                                                 const std::optional<ActiveYearState>& state)
{
    // A forced choice has no decidedFor, and an empty optional equals no label, so an older forced
    // year still rolls over.
    if (!state || state->label == currentLabel || state->decidedFor == currentLabel) {
        return std::nullopt;
    }
    const auto chosen = SchoolYearLabel::tryParse(state->label);
    const auto current = SchoolYearLabel::tryParse(currentLabel);
    if (!chosen || !current || chosen->startYear >= current->startYear) {
        return std::nullopt;
    }
    return currentLabel;
}

bool SchoolYearRolloverPolicy::needsAcknowledgement(const std::optional<QString>& ackLabel,
                                                    const std::optional<ActiveYearState>& state)
{
    // An empty ackLabel differs from a label too, so a first rollover shows its notice.
    return state && state->reason == YearChoiceReason::automatic && ackLabel != state->label;
}

}  // namespace sorvantik
