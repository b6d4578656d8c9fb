#pragma once

#include "app/core/theme/app_theme.h"
#include "app/features/timetable/timetable_week.h"

#include <QString>

#include <optional>

namespace sorvantik {

// The tint and the texts of a day without lessons (holiday, outside the teaching days, another
// school year).
struct DayBlockStyle
{
    // Written across the blocked day.
    QString label;
    // Under the day's header and in the day chip.
    QString shortLabel;
    Argb tint = 0;
    // The colour of both texts.
    Argb accent = 0;

    // None for an unblocked day.
    static std::optional<DayBlockStyle> of(const ThemeData& theme, const TimetableDayData& day);

    friend bool operator==(const DayBlockStyle&, const DayBlockStyle&) = default;
};

}  // namespace sorvantik
