/*
 * Feeds the timetable screen: it mirrors the navigation state, the active classes and the expanded
 * switch into properties, and passes commands to the session's notifiers. A navigation state goes
 * through navArrived(), which tells a new session from a new week; only a new week reaches
 * triggerSync(), which starts a pause whose end calls releaseWeekSync(). syncShownWeek() skips the
 * pause and is also what takeKey() calls. The two open methods check the values QML hands over and
 * show a dialog or a menu built from that very week.
 */
#include "app/features/timetable/presentation/timetable_screen.h"

#include "app/core/presentation/keyboard/shortcut_catalogue.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/dates/date_helper.h"
#include "app/features/timetable/presentation/dialogs/assign_class_dialog.h"
#include "app/features/timetable/presentation/dialogs/schedule_action_menu.h"
#include "app/features/timetable/presentation/timetable_qml_values.h"
#include "app/features/timetable/presentation/banners/untis_sync_feedback.h"
#include "app/features/timetable/timetable_core_providers.h"
#include "app/features/timetable/timetable_week_display_provider.h"
#include "packages/injection/container.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

#include <QKeyEvent>

namespace sorvantik {

const Provider<WeekSyncTimers> weekSyncTimersProvider(QStringLiteral("weekSyncTimersProvider"), [](Ref&) {
    return WeekSyncTimers([] { return std::make_unique<QtSingleShotTimer>(); });
});

void releaseWeekSync(const std::shared_ptr<IWebUntisSync>& port, const std::shared_ptr<SessionLife>& life,
                     CalendarDay monday)
{
    fireInSession(
        port->syncTeacherTimetable(false, monday), LogArea::webuntis, [life] { return life->alive(); },
        QStringLiteral("Stundenplan-Abgleich (Wochenwechsel)"));
}

TimetableScreenModel::TimetableScreenModel(QObject* parent)
    : ViewModel(parent)
{
    watch(timetableNavProvider, [this](const TimetableNavState& nav) {
        const bool changed = nav != m_nav;
        const std::optional<TimetableNavState> before = std::exchange(m_nav, nav);
        // Called for an equal state too, since it may come from another container, and
        // navArrived() has to note that.
        navArrived(container(), nav.weekMonday);
        if (changed || !before) {
            Q_EMIT navChanged();
        }
    });
    watch(activeClassesProvider, [this](const QList<SchoolClassEntity>& classes) {
        if (classes != m_classes) {
            m_classes = classes;
            Q_EMIT classesChanged();
        }
    });
    watch(timetableExpandedProvider, [this](bool expanded) {
        if (expanded != m_expanded) {
            m_expanded = expanded;
            Q_EMIT expandedChanged();
        }
    });
}

// The pause ends with the screen: no synchronisation starts for a screen that has gone.
TimetableScreenModel::~TimetableScreenModel() = default;

QString TimetableScreenModel::previousGlyph() const
{
    return iconText(materialIcon<"chevron_left">());
}

QString TimetableScreenModel::nextGlyph() const
{
    return iconText(materialIcon<"chevron_right">());
}

QString TimetableScreenModel::weekRange() const
{
    return m_nav ? getWeekRangeText(m_nav->weekMonday) : QString();
}

QString TimetableScreenModel::getWeekRangeText(CalendarDay monday)
{
    return DateHelper::formatDayMonth(monday) + QStringLiteral(" - ") + DateHelper::formatDayMonth(monday.addDays(4));
}

void TimetableScreenModel::navArrived(const Container* from, CalendarDay monday)
{
    // The state current when the screen appears (or when it follows another session) is the
    // boot chain's to synchronise; only later weeks start a synchronisation here.
    if (from != m_navFrom) {
        m_navFrom = from;
        m_shownMonday = monday;
        // A pause still running belongs to the session just left and is dropped with its timer.
        m_timer.reset();
        return;
    }
    // A state that differs only in its selected day ends here. Going from Monday 8.1. to 15.1.
    // passes on, and a second state for 15.1. stops again.
    if (m_shownMonday == monday) {
        return;
    }
    m_shownMonday = monday;
    triggerSync(monday);
}

void TimetableScreenModel::triggerSync(CalendarDay monday)
{
    // Dropping the timer cancels the pause of the week before, so quick paging synchronises only
    // the week it stops at. With changes at 0 and 200 ms and a pause of 400 ms, the first never
    // fires and the second starts its work at about 600 ms.
    m_timer.reset();
    Container* session = container();
    if (session == nullptr) {
        return;
    }
    std::shared_ptr<IWebUntisSync> port;
    std::shared_ptr<SessionLife> life;
    // Reading either provider can throw when the session has no WebUntis service. That is an
    // ordinary state here: it leaves a debug line and starts no pause.
    try {
        port = session->read(webUntisSyncPortProvider);
        life = session->read(sessionLifeProvider);
    } catch (...) {
        AppLogger::debug(QStringLiteral("Stundenplan-Abgleich (Wochenwechsel) ohne WebUntis-Dienst"),
                         LogArea::webuntis);
        return;
    }
    if (!port || !life) {
        return;
    }
    m_timer = session->read(weekSyncTimersProvider)();
    // The callback captures the port, the life and the Monday but not the screen, so it does not
    // touch the view-model.
    m_timer->start(weekSyncPause, [port, life, monday] { releaseWeekSync(port, life, monday); });
}

void TimetableScreenModel::changeWeek(int delta)
{
    if (Container* session = container()) {
        const auto nav = session->notifier(timetableNavProvider);
        if (delta < 1) {
            nav->previousWeek();
        } else {
            nav->nextWeek();
        }
    }
}

void TimetableScreenModel::toggleExpanded()
{
    if (Container* session = container()) {
        session->notifier(timetableExpandedProvider)->toggle();
    }
}

void TimetableScreenModel::retry()
{
    if (Container* session = container()) {
        session->notifier(timetableWeekDisplayProvider)->retry();
    }
}

void TimetableScreenModel::syncShownWeek()
{
    if (Container* session = container()) {
        detach(triggerWebUntisSyncFromGrid(this, *session), LogArea::webuntis, QStringLiteral("Stundenplan-Abgleich"));
    }
}

bool TimetableScreenModel::takeKey(int key, int modifiers)
{
    static const ShortcutBindings table = shortcutGroup(ShortcutGroupId::grid).bindings();
    const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    const std::optional<ShortcutIntent> intent = table.dispatch(event);
    // Another shortcut of the grid group is reported as not taken, even though the table knows it.
    if (!intent || !std::holds_alternative<SyncWeekIntent>(*intent)) {
        return false;
    }
    syncShownWeek();
    return true;
}

void TimetableScreenModel::openEmptySlot(const QVariant& week, int weekday, int period)
{
    const auto shown = week.value<SharedTimetableWeek>();
    Container* session = container();
    // Weekdays count from 1, and the upper bound is the number of days this week has slots for.
    // Weekday 3 lies two days after the Monday, hence the minus one below.
    if (!shown || session == nullptr || weekday < 1 || weekday > shown->daySlots.size()) {
        return;
    }
    AssignClassDialog::show(this, *session,
                            AssignClassDialog::Inputs{m_classes, weekday, shown->monday.addDays(weekday - 1), period,
                                                      shown->slotsFor(weekday)});
}

void TimetableScreenModel::openLesson(const QVariant& week, const QVariant& call)
{
    const auto shown = week.value<SharedTimetableWeek>();
    Container* session = container();
    // Without the type check, a call of another type would come out of value() as a default-made
    // one.
    if (!shown || session == nullptr || !call.canConvert<LessonActionCall>()) {
        return;
    }
    const auto tapped = call.value<LessonActionCall>();
    const CalendarDay monday = shown->monday;
    // The occurrence follows the schedule row's own weekday: day 4 gives the Monday plus three
    // days. A lesson without a row falls back to the Monday itself, while the tapped day is passed
    // on separately.
    const CalendarDay occurrence = tapped.rawSchedule ? monday.addDays(tapped.rawSchedule->dayOfWeek - 1) : monday;
    // The lookups answer from the week that was tapped, as it was drawn.
    PeriodsFor periodsFor = [shown](int weekday) { return shown->periodsFor(weekday); };
    // Each lookup holds a share of the week, which keeps it alive for the menu after the screen
    // has moved to another.
    SlotsFor slotsFor = [shown](int weekday) { return shown->slotsFor(weekday); };
    RowsFor rowsFor = [shown](int weekday) { return TimetableWeekViewModel::rowsOf(*shown, weekday); };
    ScheduleActionMenu::show(this, *session,
                             ScheduleActionMenu::Inputs{tapped.schoolClass, m_classes, tapped.day, occurrence,
                                                        std::move(periodsFor), tapped.rawSchedule, std::move(rowsFor),
                                                        monday.addDays(tapped.day - 1), std::move(slotsFor),
                                                        tapped.period});
}

}  // namespace sorvantik
