/*
 * Works out which holiday the banner should name and supplies it as watchable state. The provider
 * joins the viewed year's holidays with those of the year after and passes them with today's date
 * to compute, which filters, sorts and takes the first. The viewed year decides whether the result
 * is loading or failed; the following year can only add candidates. A second provider passes on
 * whether the viewed year's calendar is missing.
 */
#include "app/features/timetable/presentation/banners/holiday_banner_state.h"

#include "app/core/providers/holidays/holiday_providers.h"
#include "app/core/school_year/active_year.h"
#include "app/core/time/time_providers.h"
#include "app/core/utils/dates/date_helper.h"
#include "packages/core/school_year/school_year_label.h"

#include <algorithm>

namespace sorvantik {

std::optional<HolidayBannerState> HolidayBannerState::compute(const QList<HolidayEntity>& holidays, CalendarDay today)
{
    QList<HolidayEntity> ahead;
    for (const HolidayEntity& holiday : holidays) {
        // The end day still counts, so a holiday ending today remains the one shown.
        if (holiday.span.end() >= today) {
            ahead.append(holiday);
        }
    }
    if (ahead.isEmpty()) {
        return std::nullopt;
    }
    // Sorting by start also puts a running holiday ahead of later ones, since it began no later
    // than today. Equal starts keep their input order.
    std::stable_sort(ahead.begin(), ahead.end(),
                     [](const HolidayEntity& a, const HolidayEntity& b) { return a.span.start() < b.span.start(); });
    const HolidayEntity& next = ahead.first();
    const bool ongoing = next.includesDate(today);
    const QString first = DateHelper::formatDate(next.span.start());
    // A holiday that starts and ends on the same day gets one date instead of a range.
    HolidayBannerState state{next, ongoing,
                             next.span.start() == next.span.end()
                                 ? first
                                 : first + QStringLiteral(" - ") + DateHelper::formatDate(next.span.end()),
                             std::nullopt};
    if (!ongoing) {
        // For today 20.12. and a start on 23.12. this gives 3; a start tomorrow gives 1.
        state.daysUntil = int(today.daysUntil(next.span.start()));
    }
    return state;
}

const Provider<AsyncValue<std::optional<HolidayBannerState>>> nextHolidayBannerStateProvider(
    QStringLiteral("nextHolidayBannerStateProvider"), [](Ref& ref) -> AsyncValue<std::optional<HolidayBannerState>> {
        const QString label = ref.watch(activeYearProvider);
        const AsyncValue<QList<HolidayEntity>> viewed = ref.watch(holidaysForYearProvider(label));
        QList<HolidayEntity> following;
        // If the label does not parse, there is no following year to ask for and the viewed year's
        // holidays stand alone.
        if (const std::optional<SchoolYearLabel> parsed = SchoolYearLabel::tryParse(label)) {
            const AsyncValue<QList<HolidayEntity>> next = ref.watch(holidaysForYearProvider(parsed->next().label()));
            // A value that is being reloaded or has failed is left out as well, even if an older
            // one is still held.
            if (!next.isLoading() && !next.hasError() && next.hasValue()) {
                following = *next.valueOrNull();
            }
        }
        // An error that is being retried falls through to the loading state below.
        if (viewed.hasError() && !viewed.isLoading()) {
            return AsyncValue<std::optional<HolidayBannerState>>::error(viewed.error(), viewed.stackTrace());
        }
        if (viewed.isLoading() || !viewed.hasValue()) {
            return AsyncValue<std::optional<HolidayBannerState>>::loading();
        }
        const CalendarDay today = ref.watch(todayProvider);
        return AsyncValue<std::optional<HolidayBannerState>>::data(
            HolidayBannerState::compute(*viewed.valueOrNull() + following, today));
    });

const Provider<AsyncValue<bool>>
    viewedYearHolidaysMissingProvider(QStringLiteral("viewedYearHolidaysMissingProvider"), [](Ref& ref) {
        return ref.watch(holidaysMissingForYearProvider(ref.watch(activeYearProvider)));
    });

}  // namespace sorvantik
