/*
 * Decides by age which school years and imported lessons may go. Both questions take the years
 * from the mode, look up a school year's last day in the config set and share endedLongEnough, so
 * they apply the same limit.
 */
#include "packages/retention/retention_policy.h"

#include "packages/core/school_year/school_year.h"
#include "packages/core/school_year/school_year_label.h"

#include <algorithm>

namespace sorvantik {

namespace {

// Labels name 2000 + NN; a search never walks before 00/01.
constexpr int kFirstStartYear = 2000;
// A target year past the four-digit calendar never comes.
constexpr int64_t kLastTargetYear = 9999;

bool endedLongEnough(CalendarDay end, int years, Instant now)
{
    // Added in 64 bits, since a stored years value may be as large as an int allows and would
    // overflow in int.
    const int64_t targetYear = end.year() + int64_t(years);
    if (targetYear > kLastTargetYear) {
        return false;
    }
    // Noon UTC of the day; a 29 February missing in the target year carries over to 1 March.
    return Instant::utc(targetYear, end.month(), end.day()) < now;
}

}  // namespace

bool RetentionPolicy::isPurgeEligible(const QString& label, Instant now, const SchoolYearConfigSet& configSet,
                                      const RetentionMode& mode)
{
    const std::optional<int> years = retentionYearsOf(mode);
    if (!years) {
        return false;
    }
    const CalendarDay end = configSet.of(label).config.span.end();
    return endedLongEnough(end, *years, now);
}

QStringList RetentionPolicy::purgeEligibleYears(const QStringList& labels, Instant now,
                                                const SchoolYearConfigSet& configSet, const RetentionMode& mode)
{
    QStringList eligible;
    for (const QString& label : labels) {
        if (isPurgeEligible(label, now, configSet, mode)) {
            eligible.append(label);
        }
    }
    return eligible;
}

std::optional<CalendarDay> RetentionPolicy::untisPurgeCutoff(Instant now, const SchoolYearConfigSet& configSet,
                                                             const RetentionMode& mode)
{
    const std::optional<int> years = retentionYearsOf(mode);
    if (!years) {
        return std::nullopt;
    }
    const CalendarDay today = now.toLocalDay();
    const int startMonth = SchoolYearConfig::startMonthFor(configSet.country());
    // Before the start month the running school year began in the previous calendar year: with
    // start month 8, March 2025 gives 2024 and September 2025 gives 2025.
    const int current = int(today.year()) - (today.month() < startMonth ? 1 : 0);
    // With current 2025 and 3 years the search ends at 2017, which makes nine candidates. The
    // 64-bit sum and the lower bound keep a huge years value from overflowing or leading to labels
    // before 2000.
    const int64_t oldest = std::max<int64_t>(int64_t(current) - *years - 5, kFirstStartYear);
    for (int64_t startYear = current; startYear >= oldest; --startYear) {
        const CalendarDay end = configSet.of(SchoolYearLabel::labelFromStartYear(int(startYear))).config.span.end();
        // The walk goes from new to old, so the first hit is the newest year that qualifies.
        if (endedLongEnough(end, *years, now)) {
            return end;
        }
    }
    return std::nullopt;
}

}  // namespace sorvantik
