#pragma once

#include "packages/school_year/active_year_state.h"

#include <QString>

#include <optional>

namespace sorvantik {

// When the viewed year moves on to the current one by itself, and when that move still needs
// its one-time notice.
struct SchoolYearRolloverPolicy
{
    // The current label when a stored choice lies in an earlier school year than the current one
    // and was not made while the current year was already current; none otherwise (also when
    // either label has no start year).
    static std::optional<QString> pendingRollover(const QString& currentLabel,
                                                  const std::optional<ActiveYearState>& state);
    // Whether an automatic choice has not been acknowledged yet.
    static bool needsAcknowledgement(const std::optional<QString>& ackLabel,
                                     const std::optional<ActiveYearState>& state);
};

}  // namespace sorvantik
