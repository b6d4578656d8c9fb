#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/injection/notifier.h"

#include <QString>

#include <optional>

namespace sorvantik {

// The shown week and the weekday the day agenda shows (1 = Monday … 5 = Friday).
struct TimetableNavState
{
    CalendarDay weekMonday;
    int selectedDay = 1;

    TimetableNavState copyWith(std::optional<CalendarDay> weekMonday = std::nullopt,
                               std::optional<int> selectedDay = std::nullopt) const
    {
        return TimetableNavState{weekMonday.value_or(this->weekMonday), selectedDay.value_or(this->selectedDay)};
    }

    friend bool operator==(const TimetableNavState&, const TimetableNavState&) = default;
};

// Which week the timetable shows. It starts at today's week (the next one on a weekend), reads the
// clock only then, and moves to the newly viewed school year whenever the viewed year changes.
class TimetableNavController final : public Notifier<TimetableNavState>
{
public:
    TimetableNavState build(Ref& ref) override;

    // The week of day; its weekday selected, Monday for a Saturday or Sunday.
    void goToWeekOf(CalendarDay day);
    void previousWeek();
    void nextWeek();
    // One weekday back or forward, into the neighbouring week at Monday and Friday.
    void previousDay();
    void nextDay();
    void selectDay(int weekday);

    // The state on first use at that moment: the next week's Monday on a weekend.
    static TimetableNavState initialFor(CalendarDay today);

private:
    // The Monday of the week that lies days from the shown Monday.
    CalendarDay shiftWeek(int days) const;
    void viewedYearChanged(const QString& label);
};

}  // namespace sorvantik
