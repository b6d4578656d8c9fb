/*
 * Turns the asynchronous result for the selected Monday into what the screen shows. The notifier
 * remembers the last ready week across rebuilds, so that moving to another week shows the old one
 * until the new one is computed.
 */
#include "app/features/timetable/timetable_week_display_provider.h"

#include "app/features/timetable/timetable_core_providers.h"
#include "app/features/timetable/timetable_week_provider.h"
#include "packages/injection/container.h"

namespace sorvantik {

namespace {

// Only the Monday: a new weekday of the agenda alone leaves the display as it is.
const Provider<CalendarDay> shownMondayProvider(
    QStringLiteral("shownMondayProvider"), [](Ref& ref) { return ref.watch(timetableNavProvider).weekMonday; },
    Lifetime::autoDispose);

}  // namespace

TimetableWeekDisplay TimetableWeekDisplayNotifier::build(Ref& ref)
{
    const CalendarDay monday = ref.watch(shownMondayProvider);
    const AsyncValue<TimetableWeek> week = ref.watch(timetableWeekProvider(monday));
    // Checked before the value, so an error wins over a remembered week. That week is kept and can
    // show again as stale during a later load.
    if (week.hasError()) {
        return WeekFailed{week.error(), week.stackTrace()};
    }
    if (const TimetableWeek* ready = week.valueOrNull()) {
        m_lastReady = *ready;
        return WeekReady{*ready};
    }
    if (m_lastReady) {
        return WeekStale{*m_lastReady, monday};
    }
    return WeekPending{};
}

void TimetableWeekDisplayNotifier::retry()
{
    if (Ref* live = ref()) {
        // The Monday is read, not watched, since this runs outside build; build watches the
        // invalidated provider and so receives the new result.
        live->container().invalidate(timetableWeekProvider(live->read(timetableNavProvider).weekMonday));
    }
}

const NotifierProvider<TimetableWeekDisplayNotifier> timetableWeekDisplayProvider(
    QStringLiteral("timetableWeekDisplayProvider"), [] { return std::make_shared<TimetableWeekDisplayNotifier>(); },
    Lifetime::autoDispose);

}  // namespace sorvantik
