#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/instant.h"
#include "packages/core/school_year/school_year_config_set.h"
#include "packages/retention/retention_mode.h"

#include <QStringList>

#include <optional>

namespace sorvantik {

// Which school years, and which imported lessons, a mode lets go at an instant.
class RetentionPolicy
{
public:
    // A year is eligible once 12:00 UTC on its last day, `years` later (29 February rolling over
    // to 1 March), lies strictly before now. Throws ArgumentError for a label that is no "NN/NN".
    static bool isPurgeEligible(const QString& label, Instant now, const SchoolYearConfigSet& configSet,
                                const RetentionMode& mode);
    // The eligible labels, in the order given.
    static QStringList purgeEligibleYears(const QStringList& labels, Instant now, const SchoolYearConfigSet& configSet,
                                          const RetentionMode& mode);
    // The last day of the newest school year old enough, searched from the current one back by
    // years + 6 school years (never before 00/01); none when no year qualifies.
    static std::optional<CalendarDay> untisPurgeCutoff(Instant now, const SchoolYearConfigSet& configSet,
                                                       const RetentionMode& mode);
};

}  // namespace sorvantik
