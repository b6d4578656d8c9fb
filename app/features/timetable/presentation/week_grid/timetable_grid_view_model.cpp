/*
 * Keeps the shared parts of a timetable view in step with its inputs: the week, the theme and
 * today's date. An input that really changed is stored and leads to rebuild, which does nothing
 * until componentComplete has run and then renews axis, geometry, entry cell, time column and the
 * derived view's rows. Coverage follows its own path: it is listened to under a date key and
 * renewed when that key or the container changes. The refresh runs as a coroutine that can outlast
 * this object.
 */
#include "app/features/timetable/presentation/week_grid/timetable_grid_view_model.h"

#include "app/core/time/time_providers.h"
#include "app/features/timetable/presentation/week_grid/grid_cells.h"
#include "app/features/timetable/presentation/banners/untis_sync_feedback.h"
#include "packages/injection/container.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

TimetableGridViewModel::TimetableGridViewModel(QObject* parent)
    : ViewModel(parent)
    , m_geometry(new TimetableGeometryObject(TimetableGridGeometry({}, {}, 0, {}), this))
    , m_timeCells(new TimeCellRowsModel(this))
{
    watch(todayProvider, [this](const CalendarDay& today) {
        if (m_today == today) {
            return;
        }
        m_today = today;
        rebuild();
    });
}

void TimetableGridViewModel::setWeek(TimetableWeekViewModel* week)
{
    if (week == m_week) {
        return;
    }
    if (m_week) {
        // Cuts both week connections at once; otherwise the old week would go on triggering
        // takeWeek.
        disconnect(m_week.data(), nullptr, this, nullptr);
    }
    m_week = week;
    if (week != nullptr) {
        connect(week, &TimetableWeekViewModel::weekChanged, this, &TimetableGridViewModel::takeWeek);
        connect(week, &TimetableWeekViewModel::rowsChanged, this, &TimetableGridViewModel::takeWeek);
    }
    Q_EMIT inputChanged();
    // Called for a null week too: takeWeek then falls back to empty values, which clears the grid.
    takeWeek();
}

void TimetableGridViewModel::takeWeek()
{
    const WeekSurface* surface = m_week && m_week->surface() ? &*m_week->surface() : nullptr;
    QList<TimetableDayData> days = surface ? surface->days : QList<TimetableDayData>{};
    const int visible = surface ? surface->visiblePeriods : 0;
    TimegridUnitList units = surface ? surface->units : TimegridUnitList{};
    const std::optional<CalendarDay> monday = surface ? std::optional(surface->shownMonday) : std::nullopt;
    // Two signals of the week end here, so one change may arrive twice; the second call finds
    // nothing new and stops.
    if (days == m_days && visible == m_visible && units == m_units && monday == m_monday) {
        return;
    }
    m_days = std::move(days);
    m_visible = visible;
    m_units = std::move(units);
    m_monday = monday;
    rebuild();
}

void TimetableGridViewModel::setTheme(Theme* theme)
{
    if (theme == m_theme) {
        return;
    }
    // Disconnecting an empty or already cut connection does nothing, so the first theme needs no
    // special case.
    disconnect(m_themeConnection);
    m_theme = theme;
    if (theme != nullptr) {
        m_themeConnection = connect(theme, &Theme::colorsChanged, this, &TimetableGridViewModel::rebuild);
    }
    Q_EMIT inputChanged();
    rebuild();
}

QVariant TimetableGridViewModel::coverage() const
{
    return m_coverage ? QVariant::fromValue(*m_coverage) : QVariant();
}

void TimetableGridViewModel::componentComplete()
{
    ViewModel::componentComplete();
    if (ProviderScope* providers = scope()) {
        // The coverage is keyed by a date: it follows the container by hand.
        connect(providers, &ProviderScope::containerChanged, this, [this] {
            // A new container leaves the key as it was, and watchCoverage would return early;
            // clearing the flag makes it subscribe again.
            m_watchingCoverage = false;
            watchCoverage();
        });
    }
    m_complete = true;
    rebuild();
}

void TimetableGridViewModel::rebuild()
{
    // The steps below call pure virtual methods, so they must not run while the derived view is
    // still being constructed. Inputs that arrive before completion are stored and drawn together
    // by componentComplete.
    if (!m_complete) {
        return;
    }
    // The order counts: the time cells and the derived rows use the new axis, and the entry cell
    // is asked of the geometry just set. layoutChanged follows them, so bindings read values of
    // one pass.
    m_axis = GridAxis{weekSpan(m_units, m_visible), scale()};
    m_geometry->setGeometry(TimetableGridGeometry(shownDays(), m_days, m_visible, m_units));
    m_entryCell = m_geometry->entryCellFor(preferredDay());
    m_timeCells->setRows(timeCellRows(m_units, m_visible, m_axis, timeSeparator()));
    rebuildView();
    Q_EMIT layoutChanged();
    watchCoverage();
}

void TimetableGridViewModel::watchCoverage()
{
    const std::optional<CalendarDay> key = coverageKey();
    // The same key is left alone while it is being listened to, or when it is empty. A key that
    // found no usable container goes on, so the next rebuild tries again.
    if (key == m_coverageKey && (m_watchingCoverage || !key)) {
        return;
    }
    m_coverageKey = key;
    m_coverageWatch = Subscription();
    m_watchingCoverage = false;
    const bool had = m_coverage.has_value();
    m_coverage.reset();
    Container* session = container();
    if (key && session != nullptr && !session->isDisposed()) {
        m_watchingCoverage = true;
        m_coverageWatch = session->listen(
            coverageFamily()(*key),
            [this](const AsyncValue<WeekCoverage>*, const AsyncValue<WeekCoverage>& coverage) {
                // An error counts as no coverage, whatever value the state may still carry.
                const WeekCoverage* loaded = coverage.hasError() ? nullptr : coverage.valueOrNull();
                std::optional<WeekCoverage> value = loaded ? std::optional(*loaded) : std::nullopt;
                if (value == m_coverage) {
                    return;
                }
                m_coverage = std::move(value);
                Q_EMIT coverageChanged();
            },
            {}, true);
    }
    // Reports that the old value is gone. If the listener has already brought a new one during the
    // call above, it has sent the signal itself.
    if (had && !m_coverage) {
        Q_EMIT coverageChanged();
    }
}

qreal TimetableGridViewModel::revealRowY(const QVariant& period, qreal bodyTop, qreal contentY, qreal viewHeight) const
{
    const std::optional<LessonSlot> slot = slotFor(m_units, period.toInt());
    if (!slot) {
        // A period without a slot gives the same -1 as one already in view.
        return -1;
    }
    // The axis counts from the top of the body but contentY from the top of the scrolled content,
    // so bodyTop is added.
    return revealOffset(bodyTop + m_axis.top(slot->start.minutes()),
                        m_axis.length(slot->start.minutes(), slot->end.minutes()), contentY, viewHeight);
}

void TimetableGridViewModel::refresh()
{
    Container* session = container();
    if (m_refreshing || session == nullptr || session->isDisposed()) {
        return;
    }
    // Set before the coroutine starts, so a second pull returns above until the first has ended.
    m_refreshing = true;
    Q_EMIT refreshingChanged();
    const QPointer<TimetableGridViewModel> self = this;
    // Captures nothing and takes its values as parameters: those are kept in the coroutine's
    // frame, while captures would vanish with the lambda when refresh returns.
    auto run = [](QPointer<TimetableGridViewModel> self, Container& session) -> QCoro::Task<void> {
        try {
            co_await triggerWebUntisSyncFromGrid(self.data(), session);
        } catch (...) {
            // The synchronisation reports its own outcomes; the indicator only has to go.
            AppLogger::warn(QStringLiteral("Aktualisieren des Stundenplans fehlgeschlagen"), LogArea::webuntis,
                            std::current_exception());
        }
        // This object may be gone after the await, and the QPointer is then null. Standing behind
        // the catch, the reset also runs after a failure.
        if (self) {
            self->m_refreshing = false;
            Q_EMIT self->refreshingChanged();
        }
    };
    detach(run(self, *session), LogArea::ui, QStringLiteral("Stundenplan aktualisieren"));
}

}  // namespace sorvantik
