#pragma once

#include "app/core/providers/view_model.h"
#include "app/features/timetable/presentation/timetable_qml_values.h"
#include "app/features/timetable/timetable_week_display.h"
#include "packages/core/time/calendar_day.h"
#include "packages/timetable/schedule_entity.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// What the week view draws of a week that can be drawn: the layout, the week and days it hands
// on, and the rows, time grid and scale of the grid.
struct WeekSurface
{
    bool mobile = false;
    // Mobile, and the stale week is another than the requested one: its dates are not drawn.
    bool foreign = false;
    // The week the banners and the two actions belong to.
    SharedTimetableWeek week;
    // The week's days, or five empty days when foreign.
    QList<TimetableDayData> days;
    CalendarDay shownMonday = CalendarDay::fromEpochDays(0);
    int visiblePeriods = 0;
    bool lateRowShown = false;
    // The stored time grid, or none (the default grid is drawn).
    TimegridUnitList units;
    // Pixels per minute: the desktop grid's stretch, the base on mobile.
    double scale = 1.8;

    friend bool operator==(const WeekSurface&, const WeekSurface&) = default;
};

// Everything the surface is computed from, besides the week.
struct WeekSurfaceInputs
{
    bool mobile = false;
    bool expanded = false;
    // 1 … 5, the mobile agenda's weekday.
    int selectedDay = 1;
    TimegridUnitList units;
    // The week view's whole content height.
    double availableHeight = 0;
    int verticalDensity = 0;
};

// The week view: which content a display state gets (loading, the error panel, a drawn week),
// the thin bar while a week is stale or refreshing, and for a drawn week the surface, which the
// grid views take from it as it is. Follows the shown week's display and the stored time grid;
// a tap reaches the screen only where the drawn week takes taps.
class TimetableWeekViewModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool mobile READ mobile WRITE setMobile NOTIFY inputChanged)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY inputChanged)
    Q_PROPERTY(int selectedDay READ selectedDay WRITE setSelectedDay NOTIFY inputChanged)
    Q_PROPERTY(qreal availableHeight READ availableHeight WRITE setAvailableHeight NOTIFY inputChanged)
    Q_PROPERTY(int verticalDensity READ verticalDensity WRITE setVerticalDensity NOTIFY inputChanged)

    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    // A ShownError while failed.
    Q_PROPERTY(QVariant error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool progressShown READ progressShown NOTIFY stateChanged)
    // The week and days drawn change apart from the rows and the scale, so a new height
    // rebuilds no day.
    Q_PROPERTY(bool isMobileLayout READ isMobileLayout NOTIFY weekChanged)
    Q_PROPERTY(bool interactive READ interactive NOTIFY weekChanged)
    // A SharedTimetableWeek, or undefined when no banners are drawn (none, or foreign).
    Q_PROPERTY(QVariant bannerWeek READ bannerWeek NOTIFY weekChanged)
    Q_PROPERTY(bool lateRowShown READ lateRowShown NOTIFY rowsChanged)
    Q_PROPERTY(qreal scale READ scale NOTIFY rowsChanged)
    // The last change of the rows came from the late-periods switch: the size is animated.
    Q_PROPERTY(bool sizeAnimated READ sizeAnimated NOTIFY rowsChanged)
    Q_PROPERTY(int sizeDuration READ sizeDuration CONSTANT)

public:
    enum class State { Pending, Failed, Surface };
    Q_ENUM(State)

    explicit TimetableWeekViewModel(QObject* parent = nullptr);

    const TimetableWeekDisplay& display() const { return m_display; }
    void setDisplay(TimetableWeekDisplay display);
    bool mobile() const { return m_inputs.mobile; }
    void setMobile(bool mobile);
    bool expanded() const { return m_inputs.expanded; }
    void setExpanded(bool expanded);
    int selectedDay() const { return m_inputs.selectedDay; }
    void setSelectedDay(int day);
    const TimegridUnitList& units() const { return m_inputs.units; }
    void setUnits(TimegridUnitList units);
    qreal availableHeight() const { return m_inputs.availableHeight; }
    void setAvailableHeight(qreal height);
    int verticalDensity() const { return m_inputs.verticalDensity; }
    void setVerticalDensity(int density);

    State state() const;
    QVariant error() const;
    bool progressShown() const;
    bool isMobileLayout() const { return m_surface && m_surface->mobile; }
    bool interactive() const { return m_surface && !m_surface->foreign; }
    QVariant bannerWeek() const;
    bool lateRowShown() const { return m_surface && m_surface->lateRowShown; }
    qreal scale() const { return m_surface ? m_surface->scale : 0; }
    bool sizeAnimated() const { return m_sizeAnimated; }
    int sizeDuration() const { return 300; }
    const std::optional<WeekSurface>& surface() const { return m_surface; }

    // The drawn content of a week; foreignRequested is the requested Monday when a stale week is
    // another than the requested one.
    static WeekSurface surfaceOf(const TimetableWeek& week, const WeekSurfaceInputs& inputs,
                                 std::optional<CalendarDay> foreignRequested = std::nullopt);
    // Five days, Monday to Friday, without lessons or entries and unblocked.
    static QList<TimetableDayData> emptyDays();
    // The stored lessons of that weekday, in the day's order; imported ones have none.
    static QList<ScheduleEntity> rowsOf(const TimetableWeek& week, int weekday);

    // The actions of the drawn week; nothing while it takes no taps.
    Q_INVOKABLE void emptySlot(int weekday, int period);
    Q_INVOKABLE void lesson(const QVariant& call);

Q_SIGNALS:
    void inputChanged();
    void stateChanged();
    void weekChanged();
    void rowsChanged();
    // week: the SharedTimetableWeek drawn.
    void emptySlotRequested(const QVariant& week, int weekday, int period);
    void lessonRequested(const QVariant& week, const QVariant& call);

private:
    void update(bool bySwitch = false);

    TimetableWeekDisplay m_display = WeekPending{};
    WeekSurfaceInputs m_inputs;
    std::optional<WeekSurface> m_surface;
    bool m_sizeAnimated = false;
};

}  // namespace sorvantik
