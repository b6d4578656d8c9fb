/*
 * Turns the grid's inputs (days, units, visible periods, Monday, theme) and today's date into a
 * time axis, a geometry, the time column and an entry cell. Each setter drops an equal value,
 * otherwise stores it, emits inputChanged and calls rebuild(), which does nothing until
 * componentComplete() has run. rebuild() ends in watchCoverage(), which keeps one subscription for
 * the current key and announces its value separately through coverageChanged. refresh() stands
 * apart: it starts a WebUntis synchronisation and holds the refreshing flag around it.
 */
#include "app/features/timetable/presentation/timetable_grid_view_model.h"

#include "app/core/time/time_providers.h"
#include "app/features/timetable/presentation/grid_cells.h"
#include "app/features/timetable/presentation/untis_sync_feedback.h"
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

void TimetableGridViewModel::setDays(const QVariant& days)
{
    QList<TimetableDayData> value = days.value<TimetableDayList>();
    if (value == m_days) {
        return;
    }
    m_days = std::move(value);
    Q_EMIT inputChanged();
    rebuild();
}

void TimetableGridViewModel::setVisiblePeriods(int count)
{
    if (count == m_visible) {
        return;
    }
    m_visible = count;
    Q_EMIT inputChanged();
    rebuild();
}

void TimetableGridViewModel::setUnits(const QVariant& units)
{
    TimegridUnitList value = units.value<TimegridUnitList>();
    if (value == m_units) {
        return;
    }
    m_units = std::move(value);
    Q_EMIT inputChanged();
    rebuild();
}

void TimetableGridViewModel::setMonday(const QString& monday)
{
    // Text that does not parse gives an empty value, so the stored Monday is cleared, and a second
    // unparsable text counts as no change.
    const std::optional<CalendarDay> value = CalendarDay::tryParse(monday);
    if (value == m_monday) {
        return;
    }
    m_monday = value;
    Q_EMIT inputChanged();
    rebuild();
}

void TimetableGridViewModel::setTheme(Theme* theme)
{
    if (theme == m_theme) {
        return;
    }
    // The former theme has to be let go first, or its colour changes would go on rebuilding this
    // grid. A null theme leaves no connection behind.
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
            // A new container can come with an unchanged key. Without clearing the flag,
            // watchCoverage() would take the old subscription for a current one and return.
            m_watchingCoverage = false;
            watchCoverage();
        });
    }
    m_complete = true;
    rebuild();
}

void TimetableGridViewModel::rebuild()
{
    if (!m_complete) {
        return;
    }
    // The axis comes first because the time cells are laid out on it, and the geometry before the
    // entry cell it is asked for.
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
    // With the same key there is nothing to do if a subscription stands or no key exists. The same
    // key without a subscription, as after a call that found no session, goes on and tries again.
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
                // An error counts as no coverage, even if the async value still carries an earlier
                // result.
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
    // Only a value that was lost and not replaced is announced here; one that arrives is announced
    // by the listener.
    if (had && !m_coverage) {
        Q_EMIT coverageChanged();
    }
}

qreal TimetableGridViewModel::revealRowY(const QVariant& period, qreal bodyTop, qreal contentY, qreal viewHeight) const
{
    const std::optional<LessonSlot> slot = slotFor(m_units, period.toInt());
    if (!slot) {
        return -1;
    }
    return revealOffset(bodyTop + m_axis.top(slot->start.minutes()),
                        m_axis.length(slot->start.minutes(), slot->end.minutes()), contentY, viewHeight);
}

void TimetableGridViewModel::refresh()
{
    Container* session = container();
    if (m_refreshing || session == nullptr || session->isDisposed()) {
        return;
    }
    m_refreshing = true;
    Q_EMIT refreshingChanged();
    const QPointer<TimetableGridViewModel> self = this;
    // The pointer and the session are parameters, not captures: a coroutine keeps its parameters
    // in its own frame, while captures would vanish with the lambda when refresh() returns.
    auto run = [](QPointer<TimetableGridViewModel> self, Container& session) -> QCoro::Task<void> {
        try {
            co_await triggerWebUntisSyncFromGrid(self.data(), session);
        } catch (...) {
            // The synchronisation reports its own outcomes; the indicator only has to go.
            AppLogger::warn(QStringLiteral("Aktualisieren des Stundenplans fehlgeschlagen"), LogArea::webuntis,
                            std::current_exception());
        }
        // Reached after success and after a caught failure alike. The view-model may have been
        // destroyed during the wait, which empties the QPointer.
        if (self) {
            self->m_refreshing = false;
            Q_EMIT self->refreshingChanged();
        }
    };
    detach(run(self, *session), LogArea::ui, QStringLiteral("Stundenplan aktualisieren"));
}

}  // namespace sorvantik
