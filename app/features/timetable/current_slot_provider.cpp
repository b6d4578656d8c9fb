/*
 * Joins the clock with the watched week and hands today's lessons to deriveCurrentSlot. The date
 * picks the week and the weekday, the week supplies lessons and slots, and its error or loading
 * state is passed on in place of a slot.
 */
#include "app/features/timetable/current_slot_provider.h"

#include "app/core/time/current_time_notifier.h"
#include "app/core/time/time_providers.h"
#include "app/features/timetable/timetable_week_provider.h"

namespace sorvantik {

namespace {

AsyncValue<CurrentSlot> slotOfNow(Ref& ref)
{
    // Date and clock time come from this one reading, so they cannot fall on different sides of
    // midnight.
    const QDateTime now = ref.watch(currentTimeProvider);
    const CalendarDay today = CalendarDay::fromDateTime(now);
    const int weekday = today.weekday();
    if (weekday >= 6) {
        return AsyncValue<CurrentSlot>::data(NoCurrentSlot{});
    }
    const AsyncValue<TimetableWeek> week = ref.watch(timetableWeekProvider(today.startOfWeek()));
    // Checked before the value, so an error wins even if a value is also held.
    if (week.hasError()) {
        return AsyncValue<CurrentSlot>::error(week.error(), week.stackTrace());
    }
    const TimetableWeek* shown = week.valueOrNull();
    if (shown == nullptr) {
        return AsyncValue<CurrentSlot>::loading();
    }
    // Stays empty when the week has no entry for today; a break can still be found from the slots.
    QList<TimetableLesson> lessons;
    for (const TimetableDayData& day : shown->days) {
        if (day.weekday == weekday) {
            lessons = day.lessons;
            break;
        }
    }
    const ClockTime time = ClockTime::of(now.time().hour(), now.time().minute());
    return AsyncValue<CurrentSlot>::data(deriveCurrentSlot(lessons, time, shown->slotsFor(weekday)));
}

}  // namespace

const Provider<AsyncValue<CurrentSlot>> currentSlotProvider(QStringLiteral("currentSlotProvider"), &slotOfNow,
                                                            Lifetime::autoDispose);

}  // namespace sorvantik
