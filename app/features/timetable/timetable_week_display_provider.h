#pragma once

#include "app/features/timetable/timetable_week_display.h"
#include "packages/injection/notifier.h"
#include "packages/injection/notifier_provider.h"

#include <optional>

namespace sorvantik {

// The display state of the shown week: ready, the last ready week kept (stale) while the week is
// computed, pending before any week was ready, or failed.
class TimetableWeekDisplayNotifier final : public Notifier<TimetableWeekDisplay>
{
public:
    TimetableWeekDisplay build(Ref& ref) override;

    // Computes the shown week again (the error panel's retry).
    void retry();

private:
    std::optional<TimetableWeek> m_lastReady;
};

// While watched: the last ready week goes with the screen.
extern const NotifierProvider<TimetableWeekDisplayNotifier> timetableWeekDisplayProvider;

}  // namespace sorvantik
