#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/day_span.h"

#include <QString>

namespace sorvantik {

// The teaching window of one school year and the last day of its first half-year.
struct SchoolYearConfig
{
    DaySpan span;
    CalendarDay firstHalfEnd;

    // AT: 1 September to 31 August; every other country: 1 August to 31 July; the first
    // half-year ends on 31 January. Throws ArgumentError for an unreadable label.
    static SchoolYearConfig defaultFor(const QString& label, const QString& country);
    // The same for the school year that starts in startYear.
    static SchoolYearConfig defaultForStartYear(int startYear, const QString& country);
    // 9 for AT, 8 otherwise.
    static int startMonthFor(const QString& country);
    // Whether changing the country moves the default boundaries.
    static bool boundaryShifts(const QString& oldCountry, const QString& newCountry);

    // Whether the first and last day lie in the label's years (each on or after 1 February of
    // its year and before 1 February of the next) and the first is before the last.
    bool fitsLabel(const QString& label) const;

    // 2 after the first half-year's end, else 1 (also outside the span).
    int semesterOf(CalendarDay day) const;
    CalendarDay semesterEnd(CalendarDay day) const;
    // 1: first day to firstHalfEnd; 2: the day after to the last day; otherwise the whole span.
    // Throws the DaySpan error when firstHalfEnd does not lie inside the span.
    DaySpan semesterWindow(int semester) const;
    CalendarDay clampToWindow(CalendarDay day) const { return span.clamp(day); }

    // {"start","end","hj1End"}, in this order, as "YYYY-MM-DD".
    QString toWire() const;
    // Members in any order. Throws FormatException for text that is no JSON, "SchoolYearConfig:
    // unlesbares Inneres" when a member is missing or no text, and passes on the errors of
    // CalendarDay.parse and of DaySpan.
    static SchoolYearConfig fromWire(const QString& text);

    friend bool operator==(const SchoolYearConfig&, const SchoolYearConfig&) = default;
};

size_t qHash(const SchoolYearConfig& config, size_t seed = 0) noexcept;

}  // namespace sorvantik
