/*
 * Builds the look of one lesson tile from the lesson's flags, the theme and the week's coverage,
 * starting from an empty style and keeping no state between calls. The layers go on in order: base
 * colours from the class, the neutral look for certain events and substituted-out lessons, one
 * status mark, then the dot and the subtitle. The order matters because the status mark overwrites
 * the accent and badge that an earlier layer may have set.
 */
#include "app/features/timetable/presentation/cells/lesson_tile_style.h"

#include "app/core/theme/app_design_system.h"

namespace sorvantik {

LessonTileStyle LessonTileStyle::of(const ThemeData& theme, const TimetableLesson& lesson, const WeekCoverage* coverage,
                                    std::optional<CalendarDay> date, std::optional<CalendarDay> today)
{
    const ColorScheme& scheme = theme.scheme;
    const StatusColorsExtension status = AppTheme::statusColors(theme);
    const Argb neutral = scheme.surfaceContainerHigh;
    // Kept apart from style.hasClass, which later branches may clear: the dot step tests this
    // flag, so a linked lesson drawn on the neutral background can still carry a dot. That step
    // also reads lesson.schoolClass under it, so a linked id has to go with a present class.
    const bool linked = lesson.linkedClassId().has_value();

    LessonTileStyle style;
    style.accent = AppDesignSystem::classAccent(scheme, theme.brightness(),
                                                lesson.schoolClass ? lesson.schoolClass->color : std::nullopt);
    style.hasClass = linked;
    if (!linked) {
        style.neutralBackground = neutral;
    }

    // An event of another type, or with none, matches neither inner branch and keeps the class
    // look without a badge from here.
    if (lesson.isEvent) {
        const QString type = lesson.lsType.value_or(QString());
        if (type == QLatin1String("bu") || type == QLatin1String("oh")) {
            style.neutralBackground = neutral;
            style.hasClass = false;
            const bool event = type == QLatin1String("bu");
            style.badge = event ? QStringLiteral("EREIGNIS") : QStringLiteral("SPRECHSTUNDE");
            style.shortBadge = event ? QStringLiteral("EREIGN.") : QStringLiteral("SPRECHST.");
        } else if (type == QLatin1String("bs") || type == QLatin1String("sb")) {
            style.neutralBackground = neutral;
            style.hasClass = false;
            style.badge = QStringLiteral("AUFSICHT");
            style.shortBadge = QStringLiteral("AUFS.");
            style.badgeColor = scheme.onSurfaceVariant;
        }
    } else if (lesson.isSubstitutedOut && !lesson.isCancelled) {
        style.neutralBackground = neutral;
        style.hasClass = false;
    }

    // The first matching status decides; a short badge it does not name stays from the event type.
    const auto mark = [&style](Argb color, const QString& badge, std::optional<QString> shortBadge) {
        style.accent = color;
        style.badgeColor = color;
        style.badge = badge;
        if (shortBadge) {
            style.shortBadge = std::move(shortBadge);
        }
    };
    if (lesson.isCancelled) {
        // Tested first, so a lesson that is both cancelled and changed shows "ENTFALL" and is
        // struck through, never "ÄNDERUNG".
        mark(scheme.error, QStringLiteral("ENTFALL"), std::nullopt);
        style.struck = true;
    } else if (lesson.isSubstitutingOther) {
        mark(status.change, QStringLiteral("VERTRETUNG"), QStringLiteral("VTR."));
    } else if (lesson.isSubstitutedOut) {
        mark(status.change, QStringLiteral("FREMDVERTRETUNG"), QStringLiteral("FREMD-V."));
    } else if (lesson.isSubstitution) {
        mark(status.change, QStringLiteral("VERTRETUNG"), QStringLiteral("VTR."));
    } else if (lesson.isChanged) {
        mark(status.change, QStringLiteral("ÄNDERUNG"), QStringLiteral("ÄND."));
    } else if (lesson.isExam) {
        mark(status.exam, QStringLiteral("KLAUSUR"), std::nullopt);
    } else if (lesson.isAdditional) {
        // Only the accent changes, so a badge and badge colour set for the event type stay.
        style.accent = status.highlight;
    }

    // A dot needs the coverage and both dates; a cancelled lesson gets none even when the coverage
    // has an entry for it. Any result other than open or started also leaves the tile without one.
    if (linked && !lesson.isCancelled && coverage != nullptr && today && date) {
        const std::optional<CoverageStatus> recorded = coverage->statusFor(lesson.schoolClass->id, *date, *today);
        if (recorded == CoverageStatus::open) {
            style.dot = StatusDot{scheme.primary, true};
        } else if (recorded == CoverageStatus::started) {
            style.dot = StatusDot{scheme.primary, false};
        }
    }
    style.subtitle = subtitleFor(lesson);
    return style;
}

QString LessonTileStyle::subtitleFor(const TimetableLesson& lesson)
{
    QString subtitle = lesson.displaySubjectName();
    if (lesson.periodCount >= 2) {
        subtitle += QStringLiteral(" · ") + QString::number(lesson.period) + QStringLiteral(".–")
                    + QString::number(lesson.lastPeriod()) + QLatin1Char('.');
    }
    return subtitle;
}

}  // namespace sorvantik
