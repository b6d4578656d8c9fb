#pragma once

#include "app/core/providers/view_model.h"
#include "app/core/webuntis/single_shot_timer.h"
#include "app/features/timetable/presentation/timetable_week_view.h"
#include "app/features/timetable/timetable_nav_controller.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/async/session_life.h"
#include "packages/injection/provider.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"
#include "packages/webuntis/ports/i_web_untis_sync.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

// The pause after a change of the shown week before its WebUntis synchronisation starts.
constexpr std::chrono::milliseconds weekSyncPause{400};

// The week-change pause's timer; tests hand in timers they fire from a clock of their own.
using WeekSyncTimers = std::function<std::unique_ptr<SingleShotTimer>()>;
// Timers on the event loop.
extern const Provider<WeekSyncTimers> weekSyncTimersProvider;

// Synchronises the week of that Monday with WebUntis in the background; nobody waits for it, and
// a failure is logged under "Stundenplan-Abgleich (Wochenwechsel)" (plainly once the session of
// `life` has ended).
void releaseWeekSync(const std::shared_ptr<IWebUntisSync>& port, const std::shared_ptr<SessionLife>& life,
                     CalendarDay monday);

// The timetable work area: the app bar with the week switcher, the classes, the late-periods
// switch, the dialogs of a free period and of a lesson, and the synchronisation of
// each newly shown week after a pause.
class TimetableScreenModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString previousWeekLabel READ previousWeekLabel CONSTANT)
    Q_PROPERTY(QString nextWeekLabel READ nextWeekLabel CONSTANT)
    Q_PROPERTY(QString previousGlyph READ previousGlyph CONSTANT)
    Q_PROPERTY(QString nextGlyph READ nextGlyph CONSTANT)
    // "8.1. - 12.1." of the requested week.
    Q_PROPERTY(QString weekRange READ weekRange NOTIFY navChanged)
    Q_PROPERTY(int selectedDay READ selectedDay NOTIFY navChanged)
    // The viewed year's classes (a QList<SchoolClassEntity>).
    Q_PROPERTY(QVariant classes READ classes NOTIFY classesChanged)
    Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)

public:
    explicit TimetableScreenModel(QObject* parent = nullptr);
    ~TimetableScreenModel() override;

    QString title() const { return QStringLiteral("Mein Stundenplan"); }
    QString previousWeekLabel() const { return QStringLiteral("Vorherige Woche"); }
    QString nextWeekLabel() const { return QStringLiteral("Nächste Woche"); }
    QString previousGlyph() const;
    QString nextGlyph() const;
    QString weekRange() const;
    int selectedDay() const { return m_nav ? m_nav->selectedDay : 1; }
    QVariant classes() const { return QVariant::fromValue(m_classes); }
    bool expanded() const { return m_expanded; }
    // Whether a week-change synchronisation waits for its pause to end.
    bool syncPending() const { return m_timer != nullptr && m_timer->isActive(); }

    // The Monday and the Friday of the week, "8.1. - 12.1.".
    static QString getWeekRangeText(CalendarDay monday);

    // A delta below 1: the previous week; any other: the next.
    Q_INVOKABLE void changeWeek(int delta);
    Q_INVOKABLE void toggleExpanded();
    // Computes the shown week again.
    Q_INVOKABLE void retry();
    // The forced synchronisation of the shown week with its toasts.
    Q_INVOKABLE void syncShownWeek();
    // A key pressed on the screen that nothing inside took: the grid group's F5 synchronises the
    // shown week. True when taken.
    Q_INVOKABLE bool takeKey(int key, int modifiers);
    // A free period of that week (a SharedTimetableWeek): the assign dialog.
    Q_INVOKABLE void openEmptySlot(const QVariant& week, int weekday, int period);
    // A lesson of that week (call: a LessonActionCall): the lesson's menu.
    Q_INVOKABLE void openLesson(const QVariant& week, const QVariant& call);

Q_SIGNALS:
    void navChanged();
    void classesChanged();
    void expandedChanged();

private:
    void navArrived(const Container* from, CalendarDay monday);
    void triggerSync(CalendarDay monday);

    std::optional<CalendarDay> m_shownMonday;
    const Container* m_navFrom = nullptr;
    std::optional<TimetableNavState> m_nav;
    QList<SchoolClassEntity> m_classes;
    bool m_expanded = false;
    // The pending week-change pause; none while no synchronisation waits.
    std::unique_ptr<SingleShotTimer> m_timer;
};

}  // namespace sorvantik
