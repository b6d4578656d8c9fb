/*
 * Turns a week and the banner context into an ordered list of banner descriptions. The rules are
 * free functions with one common signature that return a banner or none, which lets
 * timetableBannerSpecs run them from a single list. They share no state, and none depends on
 * another's result. Texts carry a longer and a shorter wording, or the same one for both.
 * Callbacks are copied out of the context into the button handlers and tested when pressed, so an
 * unset one leaves a button that does nothing.
 */
#include "app/features/timetable/presentation/banners/timetable_banners.h"

#include "app/core/theme/material_icon.h"
#include "app/core/utils/dates/date_helper.h"
#include "app/core/webuntis/untis_import_texts.h"
#include "app/features/timetable/presentation/banners/school_year_banner_state.h"

#include <algorithm>

namespace sorvantik {

namespace {

QString icon(char32_t codePoint)
{
    return iconText(codePoint);
}

QString classAndSubject(const TimetableLesson& lesson)
{
    return lesson.displayClassName() + QLatin1Char(' ') + lesson.displaySubjectName();
}

BannerAction action(const QString& label, std::function<void()> run)
{
    return BannerAction{Wording::same(label), std::move(run)};
}

}  // namespace

// One imported lesson on any day is enough; a week without days has none.
bool weekHasImportedLessons(const QList<TimetableDayData>& days)
{
    return std::any_of(days.begin(), days.end(), [](const TimetableDayData& day) {
        return std::any_of(day.lessons.begin(), day.lessons.end(),
                           [](const TimetableLesson& lesson) { return lesson.source == LessonSource::untis; });
    });
}

// Names the running lesson, or the break with what follows it. The lesson the button would act on
// is collected in target, so both cases share the choice at the end between a banner with a
// seating plan button and a plain hint.
std::optional<BannerSpec> currentLessonSpec(const TimetableWeek&, const TimetableBannerContext& in)
{
    if (!in.currentSlot) {
        return std::nullopt;
    }
    QString glyph;
    Wording text;
    std::optional<TimetableLesson> target;
    if (const auto* current = std::get_if<CurrentLesson>(&*in.currentSlot)) {
        const TimetableLesson& lesson = current->lesson;
        // A running lesson without a linked class gets no banner at all, whereas a break still
        // gets one when its next lesson has no class.
        if (!lesson.linkedClassId()) {
            return std::nullopt;
        }
        const QString period = QString::number(lesson.period);
        // For period 3 the wordings begin "3. Stunde · " and "3. Std. · "; class and subject are
        // the same in both.
        text = Wording{period + QStringLiteral(". Stunde · ") + classAndSubject(lesson),
                       period + QStringLiteral(". Std. · ") + classAndSubject(lesson)};
        glyph = icon(materialIcon<"schedule">());
        target = lesson;
    } else if (const auto* pause = std::get_if<CurrentBreak>(&*in.currentSlot)) {
        const QString until = QStringLiteral("Pause bis ") + pause->until.toString();
        const QString supervision = pause->supervision ? QStringLiteral(" · Aufsicht") : QString();
        if (pause->next) {
            // The short wording drops the supervision and the next lesson's subject, leaving the
            // end of the break and the class.
            text = Wording{until + supervision + QStringLiteral(" · dann ") + classAndSubject(*pause->next),
                           until + QStringLiteral(" · dann ") + pause->next->displayClassName()};
        } else {
            text = Wording::same(until + supervision);
        }
        glyph = icon(materialIcon<"local_cafe">());
        // Empty when no lesson follows, which leads to the plain hint below.
        target = pause->next;
    } else {
        return std::nullopt;
    }
    // The button needs a lesson with a linked class and a context that offers the seating plan
    // page; otherwise the text appears without it.
    if (target && target->linkedClassId() && in.seatingPlanPage) {
        // Class and callback are copied into the handler because it runs after this function, and
        // the context passed to it, may be gone.
        const SchoolClassEntity schoolClass = *target->schoolClass;
        const auto open = in.actions.openSeatingPlan;
        return BannerSpec::withAction(glyph, std::nullopt, text, std::nullopt,
                                      action(QStringLiteral("Sitzplan"), [open, schoolClass] {
                                          if (open) {
                                              open(schoolClass);
                                          }
                                      }));
    }
    return BannerSpec::hint(glyph, std::nullopt, text);
}

// Tells the user that the week lies wholly or partly in another school year and offers to switch
// to it. The icon shows the direction: one for a later year, another for any other case.
std::optional<BannerSpec> schoolYearSpec(const TimetableWeek& week, const TimetableBannerContext& in)
{
    const std::optional<SchoolYearBannerState> state = SchoolYearBannerState::compute(week.days, in.viewedLabel);
    if (!state) {
        return std::nullopt;
    }
    const QString text = state->wholeWeek ? QStringLiteral("Woche gehört zu ") + state->label
                                          : QStringLiteral("Teil der Woche in ") + state->label;
    const QString glyph = state->isLater ? icon(materialIcon<"update">()) : icon(materialIcon<"history">());
    const auto switchYear = in.actions.switchYear;
    // The handler switches to the other year's label, not to the viewed one.
    const QString label = state->label;
    return BannerSpec::withAction(glyph, std::nullopt, Wording::same(text), std::nullopt,
                                  action(QStringLiteral("Wechseln"), [switchYear, label] {
                                      if (switchYear) {
                                          switchYear(label);
                                      }
                                  }));
}

std::optional<BannerSpec> untisImportSpec(const TimetableWeek& week, const TimetableBannerContext& in)
{
    // All conditions must hold: a known state other than live, fetching on this device, and at
    // least one imported lesson in this week. An unknown state therefore shows nothing rather than
    // a warning.
    if (!in.importState || *in.importState == UntisImport::live || !in.fetchesOnDevice
        || !weekHasImportedLessons(week.days)) {
        return std::nullopt;
    }
    const bool disrupted = *in.importState == UntisImport::disrupted;
    QString text = QStringLiteral("Untis-Plan wird nicht mehr aktualisiert");
    // The text set above serves the remaining states; a disrupted import replaces it with the
    // title of the rejection, or with a general sentence if no rejection is known.
    if (disrupted) {
        text = in.rejection ? untisRejectionTitle(*in.rejection) : QStringLiteral("WebUntis lehnt den Abgleich ab");
    }
    const QString glyph = disrupted ? icon(materialIcon<"sync_problem">()) : icon(materialIcon<"cloud_off">());
    const auto open = in.actions.openUntisDisconnect;
    // One callback serves both buttons. It receives true for "Prüfen" and false for "Entfernen",
    // so the receiver can tell the cases apart.
    return BannerSpec::withAction(
        glyph, std::nullopt, Wording::same(text), std::nullopt,
        action(disrupted ? QStringLiteral("Prüfen") : QStringLiteral("Entfernen"), [open, disrupted] {
            if (open) {
                open(disrupted);
            }
        }));
}

// Reports imported entries that have no clock times and so cannot be drawn. The count comes from
// the week; singular and plural have separate texts.
std::optional<BannerSpec> untisLegacySpec(const TimetableWeek& week, const TimetableBannerContext& in)
{
    const int count = week.untimedImportCount;
    if (count < 1) {
        return std::nullopt;
    }
    const QString text = count == 1 ? QStringLiteral("1 Untis-Eintrag ohne Zeiten")
                                    : QString::number(count) + QStringLiteral(" Untis-Einträge ohne Zeiten");
    const QString glyph = icon(materialIcon<"history_toggle_off">());
    // A device that does not fetch cannot import again, so it gets a second line pointing to the
    // one that can, and no button.
    if (!in.fetchesOnDevice) {
        return BannerSpec::withAction(glyph, std::nullopt, Wording::same(text),
                                      Wording::same(QStringLiteral("Am Gerät mit WebUntis neu importieren")),
                                      std::nullopt);
    }
    const auto reimport = in.actions.reimport;
    return BannerSpec::withAction(glyph, std::nullopt, Wording::same(text), std::nullopt,
                                  action(QStringLiteral("Neu importieren"), [reimport] {
                                      if (reimport) {
                                          reimport();
                                      }
                                  }));
}

// Reports own lessons that the grid cannot draw, either because their periods lie past its end or
// because they have no times. Periods past the end take precedence: if both occur, the count of
// lessons without times is not mentioned.
std::optional<BannerSpec> outsideGridSpec(const TimetableWeek& week, const TimetableBannerContext&)
{
    const int selectable = week.weekPeriods.selectable();
    const int occupied = week.weekPeriods.occupiedThrough();
    // Clamped at 0 for weeks that end inside the grid. With 8 selectable periods and lessons
    // through period 10 this is 2; with lessons through period 6 it is 0.
    const int beyond = occupied > selectable ? occupied - selectable : 0;
    const int untimed = week.offGridOwnCount;
    if (beyond == 0 && untimed == 0) {
        return std::nullopt;
    }
    const QString glyph = icon(materialIcon<"grid_off">());
    if (beyond > 0) {
        // The range starts at the first period past the grid: 8 selectable and 9 occupied give "9.
        // Stunde", 8 and 10 give "9.–10. Stunde".
        const QString range = occupied == selectable + 1 ? QString::number(selectable + 1) + QStringLiteral(". Stunde")
                                                         : QString::number(selectable + 1) + QStringLiteral(".–")
                                                               + QString::number(occupied) + QStringLiteral(". Stunde");
        return BannerSpec::hint(glyph, std::nullopt,
                                Wording{range + QStringLiteral(" außerhalb des Rasters · nicht gezeichnet"),
                                        range + QStringLiteral(" außerhalb des Rasters")});
    }
    // Reached only with beyond at 0, so untimed is at least 1 here.
    const QString lessons = untimed == 1 ? QStringLiteral("1 Stunde ohne Zeiten")
                                         : QString::number(untimed) + QStringLiteral(" Stunden ohne Zeiten");
    return BannerSpec::hint(glyph, std::nullopt, Wording{lessons + QStringLiteral(" · nicht gezeichnet"), lessons});
}

std::optional<BannerSpec> holidaysMissingSpec(const TimetableWeek&, const TimetableBannerContext& in)
{
    // Not yet known counts as not missing, which keeps the banner from flashing up while the
    // answer loads.
    if (!in.holidaysMissing.value_or(false)) {
        return std::nullopt;
    }
    const auto load = in.actions.loadHolidays;
    // The label is captured by value, so the button loads the year that the banner's text names,
    // even if the viewed year has changed since.
    const QString label = in.viewedLabel;
    return BannerSpec::withAction(icon(materialIcon<"event_busy">()), toQColor(in.error),
                                  Wording::same(QStringLiteral("Ferienkalender ") + label + QStringLiteral(" fehlt")),
                                  std::nullopt, action(QStringLiteral("Laden"), [load, label] {
                                      if (load) {
                                          load(label);
                                      }
                                  }));
}

// Shows the end date for a running holiday, and the distance with the dates for a coming one.
std::optional<BannerSpec> nextHolidaySpec(const TimetableWeek&, const TimetableBannerContext& in)
{
    if (!in.nextHoliday) {
        return std::nullopt;
    }
    const HolidayBannerState& state = *in.nextHoliday;
    const QString& name = state.holiday.name;
    if (state.isOngoing) {
        return BannerSpec::hint(
            icon(materialIcon<"celebration">()), toQColor(in.primary),
            Wording::same(name + QStringLiteral(" bis ") + DateHelper::formatDate(state.holiday.span.end())));
    }
    // HolidayBannerState::compute sets daysUntil whenever the holiday is not ongoing, so the
    // fallback is not used for its results.
    const int days = state.daysUntil.value_or(0);
    // 1 gives "morgen", 12 gives "in 12 Tagen". The short wording leaves out the dates.
    const QString when =
        days == 1 ? QStringLiteral("morgen") : QStringLiteral("in ") + QString::number(days) + QStringLiteral(" Tagen");
    return BannerSpec::hint(icon(materialIcon<"flight_takeoff">()), std::nullopt,
                            Wording{name + QLatin1Char(' ') + when + QStringLiteral(" · ") + state.dateText,
                                    name + QLatin1Char(' ') + when});
}

// Invites the user to fill an empty plan. A blocked day, for example one in another school year,
// is empty for a different reason and rules the banner out for the whole week.
std::optional<BannerSpec> emptyPlanSpec(const TimetableWeek& week, const TimetableBannerContext& in)
{
    const QList<TimetableDayData>& days = week.days;
    const bool empty = std::all_of(days.begin(), days.end(), [](const TimetableDayData& day) {
        return day.lessons.isEmpty() && day.block == DayBlock::none;
    });
    // Without a known import state it is undecided whether to offer a sync, so nothing is shown
    // yet.
    if (!empty || !in.importState) {
        return std::nullopt;
    }
    const QString glyph = icon(materialIcon<"calendar_today">());
    const Wording title = Wording::same(QStringLiteral("Noch kein Stundenplan"));
    const Wording detail = Wording::same(QStringLiteral("Freien Platz antippen"));
    // Syncing is offered for a live or disrupted import; in the other states the hint about
    // tapping a free slot stands alone.
    if (*in.importState != UntisImport::live && *in.importState != UntisImport::disrupted) {
        return BannerSpec::withAction(glyph, std::nullopt, title, detail, std::nullopt);
    }
    const auto sync = in.actions.forceSync;
    // The week's Monday is captured, so the sync asks for the week whose banner was pressed.
    const CalendarDay monday = week.monday;
    return BannerSpec::withAction(glyph, std::nullopt, title, detail,
                                  action(QStringLiteral("Synchronisieren"), [sync, monday] {
                                      if (sync) {
                                          sync(monday);
                                      }
                                  }));
}

// The order of this list is the order of the banners in the result. A new rule must have the same
// signature as the others, or the braced list no longer has a single element type.
QList<BannerSpec> timetableBannerSpecs(const TimetableWeek& week, const TimetableBannerContext& in)
{
    QList<BannerSpec> specs;
    for (const auto spec : {currentLessonSpec, schoolYearSpec, untisImportSpec, untisLegacySpec, outsideGridSpec,
                            holidaysMissingSpec, nextHolidaySpec, emptyPlanSpec}) {
        if (std::optional<BannerSpec> banner = spec(week, in)) {
            specs.append(std::move(*banner));
        }
    }
    return specs;
}

}  // namespace sorvantik
