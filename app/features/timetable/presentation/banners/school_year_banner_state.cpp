/*
 * Describes how a shown week overlaps a school year other than the viewed one. The first day
 * blocked for that reason supplies the label, the start years of both labels give the direction,
 * and the day count decides between a whole and a partial week.
 */
#include "app/features/timetable/presentation/banners/school_year_banner_state.h"

#include "packages/core/school_year/school_year_label.h"

#include <algorithm>

namespace sorvantik {

namespace {

// A label that does not parse counts as the year 0.
int firstYearOf(const QString& label)
{
    const std::optional<SchoolYearLabel> parsed = SchoolYearLabel::tryParse(label);
    return parsed ? parsed->startYear : 0;
}

}  // namespace

std::optional<SchoolYearBannerState> SchoolYearBannerState::compute(const QList<TimetableDayData>& days,
                                                                    const QString& viewedLabel)
{
    const auto other = [](const TimetableDayData& day) { return day.block == DayBlock::otherSchoolYear; };
    const auto first = std::find_if(days.begin(), days.end(), other);
    if (first == days.end()) {
        return std::nullopt;
    }
    SchoolYearBannerState state;
    state.label = first->otherYearLabel.value_or(QString());
    state.isLater = firstYearOf(viewedLabel) < firstYearOf(state.label);
    // The count matters as well: a list of three days that all belong to the other year is not a
    // whole week.
    state.wholeWeek = days.size() == 5 && std::all_of(days.begin(), days.end(), other);
    return state;
}

}  // namespace sorvantik
