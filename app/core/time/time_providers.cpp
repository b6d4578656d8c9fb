/*
 * Builds the app's time values as a chain: the notifier holds the date-time, and the day and the
 * instant are derived by watching it. Both therefore follow the same tick and never read a clock
 * of their own.
 */
#include "app/core/time/time_providers.h"

#include "app/core/time/current_time_notifier.h"

namespace sorvantik {

const Provider<std::shared_ptr<const Clock>> clockProvider(QStringLiteral("clockProvider"),
                                                           [](Ref&) -> std::shared_ptr<const Clock> {
                                                               return std::make_shared<SystemClock>();
                                                           });

const NotifierProvider<CurrentTimeNotifier> currentTimeProvider(QStringLiteral("currentTimeProvider"),
                                                                [] { return std::make_shared<CurrentTimeNotifier>(); });

// Recomputed at every tick, yet 10:15 and 10:16 give an equal day, so listeners are not told.
const Provider<CalendarDay> todayProvider(QStringLiteral("todayProvider"), [](Ref& ref) {
    return CalendarDay::fromDateTime(ref.watch(currentTimeProvider));
});

const Provider<Instant> currentInstantProvider(QStringLiteral("currentInstantProvider"), [](Ref& ref) {
    return Instant::fromDateTime(ref.watch(currentTimeProvider));
});

}  // namespace sorvantik
