#pragma once

#include "app/core/theme/app_theme.h"
#include "app/features/timetable/timetable_lesson_ui_model.h"
#include "packages/class_register/grades/week_coverage.h"
#include "packages/core/time/calendar_day.h"

#include <QString>

#include <optional>

namespace sorvantik {

// The corner dot of a lesson tile: a filled dot (nobody recorded yet) or a ring (some did).
struct StatusDot
{
    Argb color = 0;
    bool filled = true;

    friend bool operator==(const StatusDot&, const StatusDot&) = default;
};

// How one lesson tile looks, from the lesson's flags and the theme.
struct LessonTileStyle
{
    // Drawn on this instead of the class's card colours.
    std::optional<Argb> neutralBackground;
    // False draws muted outline colours.
    bool hasClass = false;
    Argb accent = 0;
    QString subtitle;
    std::optional<QString> badge;
    // Instead of the badge on a narrow tile.
    std::optional<QString> shortBadge;
    std::optional<Argb> badgeColor;
    bool struck = false;
    std::optional<StatusDot> dot;

    // coverage and today may be unknown (loading, failed): no dot then.
    static LessonTileStyle of(const ThemeData& theme, const TimetableLesson& lesson, const WeekCoverage* coverage,
                              std::optional<CalendarDay> date, std::optional<CalendarDay> today);
    // The subject, and for a lesson of several periods " · 3.–4.".
    static QString subtitleFor(const TimetableLesson& lesson);

    friend bool operator==(const LessonTileStyle&, const LessonTileStyle&) = default;
};

}  // namespace sorvantik
