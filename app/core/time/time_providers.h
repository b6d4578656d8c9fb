#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/clock.h"
#include "packages/core/time/instant.h"
#include "packages/injection/notifier_provider.h"
#include "packages/injection/provider.h"

#include <QDateTime>

#include <memory>

namespace sorvantik {

class CurrentTimeNotifier;

// The replaceable clock: the system's unless a test overrides it.
extern const Provider<std::shared_ptr<const Clock>> clockProvider;

// The app clock's local date-time, renewed at every full minute.
extern const NotifierProvider<CurrentTimeNotifier> currentTimeProvider;
// Today's calendar day; changes only when a tick crosses midnight.
extern const Provider<CalendarDay> todayProvider;
// The app clock's time as an instant.
extern const Provider<Instant> currentInstantProvider;

}  // namespace sorvantik
