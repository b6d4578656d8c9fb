/*
 * Keeps the shown Monday and the selected weekday as one state, which every navigation step
 * replaces as a whole through setState. The first state comes from the clock; later ones come from
 * the user's steps or from a change of the viewed school year, which goes through goToWeekOf.
 */
#include "app/features/timetable/timetable_nav_controller.h"

#include "app/core/school_year/active_year.h"
#include "app/core/school_year/providers.h"
#include "app/core/time/current_time_notifier.h"
#include "app/core/time/time_providers.h"
#include "packages/injection/container.h"
#include "packages/injection/notifier_provider.h"

#include <memory>

namespace sorvantik {

TimetableNavState TimetableNavController::build(Ref& ref)
{
    // Read, not watched: the shown week does not follow the clock.
    const TimetableNavState initial = initialFor(CalendarDay::fromDateTime(ref.read(currentTimeProvider)));
    // Only a change of the viewed year moves the week, not its first value.
    auto subscription = std::make_shared<Subscription>(
        ref.container().listen(activeYearProvider, [this](const QString* previous, const QString& next) {
            // The first value arrives without a previous one; acting on it would overwrite the
            // week chosen from today's date.
            if (previous != nullptr && *previous != next) {
                viewedYearChanged(next);
            }
        }));
    // The listener captures this, so it is cancelled when the provider's state is disposed.
    ref.onDispose([subscription] { subscription->cancel(); });
    return initial;
}

TimetableNavState TimetableNavController::initialFor(CalendarDay today)
{
    const int weekday = today.weekday();
    if (weekday >= 6) {
        // Saturday (6) adds 2 days and Sunday (7) adds 1; both land on the coming Monday.
        return TimetableNavState{today.addDays(8 - weekday), 1};
    }
    return TimetableNavState{today.startOfWeek(), weekday};
}

void TimetableNavController::goToWeekOf(CalendarDay day)
{
    const int weekday = day.weekday();
    // Unlike initialFor, a weekend day stays in its own week, so Sunday selects the Monday six
    // days earlier.
    setState(TimetableNavState{day.startOfWeek(), weekday <= 5 ? weekday : 1});
}

void TimetableNavController::previousWeek()
{
    setState(state().copyWith(shiftWeek(-7)));
}

void TimetableNavController::nextWeek()
{
    setState(state().copyWith(shiftWeek(7)));
}

void TimetableNavController::previousDay()
{
    const TimetableNavState& now = state();
    if (now.selectedDay <= 1) {
        setState(TimetableNavState{shiftWeek(-7), 5});
    } else {
        // The nullopt keeps the shown week; only the weekday changes.
        setState(now.copyWith(std::nullopt, now.selectedDay - 1));
    }
}

void TimetableNavController::nextDay()
{
    const TimetableNavState& now = state();
    if (now.selectedDay >= 5) {
        setState(TimetableNavState{shiftWeek(7), 1});
    } else {
        setState(now.copyWith(std::nullopt, now.selectedDay + 1));
    }
}

void TimetableNavController::selectDay(int weekday)
{
    setState(state().copyWith(std::nullopt, weekday));
}

CalendarDay TimetableNavController::shiftWeek(int days) const
{
    return state().weekMonday.addDays(days).startOfWeek();
}

void TimetableNavController::viewedYearChanged(const QString& label)
{
    Ref* live = ref();
    // Without a live ref there is nothing to read from, and the week stays as it is.
    if (live == nullptr) {
        return;
    }
    const SchoolYear year = live->read(schoolYearConfigProvider).of(label);
    goToWeekOf(year.viewAnchor(live->read(todayProvider)));
}

}  // namespace sorvantik
