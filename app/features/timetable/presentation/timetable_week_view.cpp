/*
 * Turns the week display and the view's inputs into one WeekSurface, the value the week view draws
 * from. Each input setter and setDisplay() drops an equal value and otherwise ends in update(),
 * which computes the next surface through surfaceOf(), compares it with the current one and emits
 * weekChanged, rowsChanged, both or neither. stateChanged runs beside this and covers the pending,
 * failed and progress states. A tap on a slot or lesson leaves as a signal that carries the drawn
 * week.
 */
#include "app/features/timetable/presentation/timetable_week_view.h"

#include "app/features/timetable/presentation/week_grid/grid_scale.h"
#include "app/features/timetable/presentation/week_grid/timetable_grid_rows.h"
#include "app/features/timetable/timetable_core_providers.h"
#include "app/features/timetable/timetable_merge_helper.h"
#include "app/features/timetable/timetable_week_display_provider.h"
#include "app/shared/widgets/custom_error_model.h"

#include <algorithm>
#include <tuple>

namespace sorvantik {

TimetableWeekViewModel::TimetableWeekViewModel(QObject* parent)
    : ViewModel(parent)
{
    watch(timetableWeekDisplayProvider, [this](const TimetableWeekDisplay& display) { setDisplay(display); });
    // A grid that loads or cannot be read is no stored grid: the default grid is drawn.
    watch(timegridProvider, [this](const AsyncValue<TimegridUnitList>& grid) {
        const TimegridUnitList* units = grid.hasError() ? nullptr : grid.valueOrNull();
        setUnits(units != nullptr ? *units : TimegridUnitList{});
    });
}

void TimetableWeekViewModel::setDisplay(TimetableWeekDisplay display)
{
    if (display == m_display) {
        return;
    }
    const State before = state();
    const bool progressBefore = progressShown();
    m_display = std::move(display);
    // A failure is announced even if the state was Failed before, because the error it carries can
    // be another one.
    if (state() != before || progressShown() != progressBefore || state() == State::Failed) {
        Q_EMIT stateChanged();
    }
    update();
}

void TimetableWeekViewModel::setMobile(bool mobile)
{
    if (mobile != m_inputs.mobile) {
        m_inputs.mobile = mobile;
        Q_EMIT inputChanged();
        update();
    }
}

void TimetableWeekViewModel::setExpanded(bool expanded)
{
    if (expanded != m_inputs.expanded) {
        m_inputs.expanded = expanded;
        Q_EMIT inputChanged();
        // The true reaches m_sizeAnimated, which marks the change of rows as made by the switch.
        update(true);
    }
}

void TimetableWeekViewModel::setSelectedDay(int day)
{
    if (day != m_inputs.selectedDay) {
        m_inputs.selectedDay = day;
        Q_EMIT inputChanged();
        update();
    }
}

void TimetableWeekViewModel::setUnits(TimegridUnitList units)
{
    if (units != m_inputs.units) {
        m_inputs.units = std::move(units);
        Q_EMIT inputChanged();
        update();
    }
}

void TimetableWeekViewModel::setAvailableHeight(qreal height)
{
    // qFuzzyCompare() compares relative to the values and is of no use against 0, so both sides
    // are shifted by 1: heights 0 and 0 are compared as 1 and 1.
    if (!qFuzzyCompare(height + 1, m_inputs.availableHeight + 1)) {
        m_inputs.availableHeight = height;
        Q_EMIT inputChanged();
        update();
    }
}

void TimetableWeekViewModel::setVerticalDensity(int density)
{
    if (density != m_inputs.verticalDensity) {
        m_inputs.verticalDensity = density;
        Q_EMIT inputChanged();
        update();
    }
}

TimetableWeekViewModel::State TimetableWeekViewModel::state() const
{
    if (std::holds_alternative<WeekPending>(m_display)) {
        return State::Pending;
    }
    if (std::holds_alternative<WeekFailed>(m_display)) {
        return State::Failed;
    }
    return State::Surface;
}

QVariant TimetableWeekViewModel::error() const
{
    if (const auto* failed = std::get_if<WeekFailed>(&m_display)) {
        return QVariant::fromValue(ShownError{failed->error, failed->stackTrace});
    }
    return {};
}

bool TimetableWeekViewModel::progressShown() const
{
    if (std::holds_alternative<WeekStale>(m_display)) {
        return true;
    }
    const auto* ready = std::get_if<WeekReady>(&m_display);
    return ready != nullptr && ready->week.isRefreshing;
}

QVariant TimetableWeekViewModel::bannerWeek() const
{
    // A foreign surface holds a week other than the requested one, so no banner may be drawn from
    // it.
    if (!m_surface || m_surface->foreign) {
        return {};
    }
    return QVariant::fromValue(m_surface->week);
}

WeekSurface TimetableWeekViewModel::surfaceOf(const TimetableWeek& week, const WeekSurfaceInputs& inputs,
                                              std::optional<CalendarDay> foreignRequested)
{
    WeekSurface surface;
    surface.mobile = inputs.mobile;
    // Only the mobile view blanks a week that is not the requested one: it draws five empty days
    // under the requested Monday. The desktop view goes on drawing the old week under its own
    // Monday.
    surface.foreign = inputs.mobile && foreignRequested.has_value();
    surface.week = std::make_shared<const TimetableWeek>(week);
    surface.days = surface.foreign ? emptyDays() : week.days;
    surface.shownMonday = surface.foreign ? *foreignRequested : week.monday;
    // Held to Monday to Friday: 0 becomes 1 and 7 becomes 5. A day beyond the per-day list, or the
    // desktop view, uses the periods of the whole week.
    const int day = std::clamp(inputs.selectedDay, 1, 5);
    const DayPeriods& periods =
        inputs.mobile && day <= week.dayPeriods.size() ? week.dayPeriods.at(day - 1) : week.weekPeriods;
    surface.visiblePeriods = inputs.expanded ? periods.full() : periods.compact();
    surface.units = inputs.units;
    surface.lateRowShown = !surface.foreign
                           && TimetableMergeHelper::showExpandPeriodsButton(
                               week.days, inputs.mobile ? std::optional<int>(day) : std::nullopt, periods);
    const double base = densityBasePpm(inputs.verticalDensity);
    // On mobile the density alone sets the scale. The desktop scale also depends on the available
    // height and the late row, so lateRowShown and visiblePeriods have to be set before.
    surface.scale = inputs.mobile ? base
                                  : desktopScale(base, inputs.availableHeight, untisDayRowHeight(week.days),
                                                 surface.lateRowShown, weekSpan(inputs.units, surface.visiblePeriods));
    return surface;
}

QList<TimetableDayData> TimetableWeekViewModel::emptyDays()
{
    QList<TimetableDayData> days;
    for (int weekday = 1; weekday <= 5; ++weekday) {
        days.append(emptyDay(weekday));
    }
    return days;
}

QList<ScheduleEntity> TimetableWeekViewModel::rowsOf(const TimetableWeek& week, int weekday)
{
    QList<ScheduleEntity> rows;
    for (const TimetableDayData& day : week.days) {
        // Days are matched by their own weekday, not by position, and a lesson without a schedule
        // row adds nothing.
        if (day.weekday != weekday) {
            continue;
        }
        for (const TimetableLesson& lesson : day.lessons) {
            if (lesson.schedule) {
                rows.append(*lesson.schedule);
            }
        }
    }
    return rows;
}

void TimetableWeekViewModel::emptySlot(int weekday, int period)
{
    // interactive() may hold only while there is a surface, which is dereferenced here.
    if (interactive()) {
        Q_EMIT emptySlotRequested(QVariant::fromValue(m_surface->week), weekday, period);
    }
}

void TimetableWeekViewModel::lesson(const QVariant& call)
{
    if (interactive()) {
        Q_EMIT lessonRequested(QVariant::fromValue(m_surface->week), call);
    }
}

void TimetableWeekViewModel::update(bool bySwitch)
{
    // Stays empty while the week is pending or failed, which takes the current surface away.
    std::optional<WeekSurface> next;
    if (const auto* ready = std::get_if<WeekReady>(&m_display)) {
        next = surfaceOf(ready->week, m_inputs);
    } else if (const auto* stale = std::get_if<WeekStale>(&m_display)) {
        next = surfaceOf(stale->week, m_inputs,
                         stale->isForeign() ? std::optional<CalendarDay>(stale->requestedMonday) : std::nullopt);
    }
    // The same week keeps its shared value, so an unchanged surface is no change.
    if (next && m_surface && *next->week == *m_surface->week) {
        next->week = m_surface->week;
    }
    if (next == m_surface) {
        return;
    }
    // The week is compared by address, which works because an equal week has just been given the
    // old pointer. Moving the switch therefore leaves this tuple alone and emits only rowsChanged.
    const auto drawn = [](const std::optional<WeekSurface>& surface) {
        return surface ? std::tuple(surface->mobile, surface->foreign, surface->week.get(), surface->shownMonday)
                       : std::tuple(false, false, static_cast<const TimetableWeek*>(nullptr),
                                    CalendarDay::fromEpochDays(0));
    };
    const auto rows = [](const std::optional<WeekSurface>& surface) {
        return surface ? std::tuple(surface->visiblePeriods, surface->lateRowShown, surface->scale, surface->units)
                       : std::tuple(0, false, 0.0, TimegridUnitList{});
    };
    const bool weekMoved = drawn(next) != drawn(m_surface);
    // A change of the animation mark has to reach the view too, even if the rows are the same.
    const bool rowsMoved = rows(next) != rows(m_surface) || bySwitch != m_sizeAnimated;
    // Both comparisons are done by now, and the new surface is in place before a signal lets a
    // listener read it.
    m_surface = std::move(next);
    m_sizeAnimated = bySwitch;
    if (weekMoved) {
        Q_EMIT weekChanged();
    }
    if (rowsMoved) {
        Q_EMIT rowsChanged();
    }
}

}  // namespace sorvantik
