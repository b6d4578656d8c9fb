#pragma once

#include "app/core/providers/view_model.h"
#include "app/core/theme/theme.h"
#include "app/features/timetable/presentation/week_grid/timetable_geometry_object.h"
#include "app/features/timetable/presentation/week_grid/timetable_grid_rows.h"
#include "app/features/timetable/presentation/timetable_qml_values.h"
#include "app/features/timetable/presentation/timetable_week_view.h"
#include "packages/injection/family.h"
#include "packages/injection/stream_provider.h"

#include <QPointer>
#include <QVariant>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// What the week grid and the day agenda share: the drawn week of the week view (its days, Monday,
// periods and time grid), today from the app clock, the coverage of the drawn dates, the keyboard
// geometry, the time column and pull-to-refresh. A change of any input rebuilds the rows in
// place; the derived view says what it draws.
class TimetableGridViewModel : public ViewModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(sorvantik::TimetableWeekViewModel* week READ week WRITE setWeek NOTIFY inputChanged)
    Q_PROPERTY(sorvantik::Theme* theme READ theme WRITE setTheme NOTIFY inputChanged)

    Q_PROPERTY(int firstMinute READ firstMinute NOTIFY layoutChanged)
    Q_PROPERTY(qreal pixelsPerMinute READ pixelsPerMinute NOTIFY layoutChanged)
    Q_PROPERTY(qreal bodyHeight READ bodyHeight NOTIFY layoutChanged)
    // The drawn time grid (a TimegridUnitList), for the tiles.
    Q_PROPERTY(QVariant units READ units NOTIFY layoutChanged)
    Q_PROPERTY(sorvantik::TimetableGeometryObject* geometry READ geometry CONSTANT)
    // {row, col} of the cell the Tab key enters, or null.
    Q_PROPERTY(QVariant entryCell READ entryCell NOTIFY layoutChanged)
    Q_PROPERTY(sorvantik::TimeCellRowsModel* timeCells READ timeCells CONSTANT)
    // A WeekCoverage, or undefined while it loads or after it failed.
    Q_PROPERTY(QVariant coverage READ coverage NOTIFY coverageChanged)
    // While the pulled synchronisation runs.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    // The pull's indicator, as a screen reader names it.
    Q_PROPERTY(QString refreshLabel READ refreshLabel CONSTANT)

public:
    explicit TimetableGridViewModel(QObject* parent = nullptr);

    TimetableWeekViewModel* week() const { return m_week; }
    void setWeek(TimetableWeekViewModel* week);
    Theme* theme() const { return m_theme; }
    void setTheme(Theme* theme);

    int firstMinute() const { return m_axis.span.start; }
    qreal pixelsPerMinute() const { return m_axis.scale; }
    qreal bodyHeight() const { return m_axis.bodyHeight(); }
    QVariant units() const { return QVariant::fromValue(m_units); }
    TimetableGeometryObject* geometry() const { return m_geometry; }
    QVariant entryCell() const { return m_entryCell; }
    TimeCellRowsModel* timeCells() const { return m_timeCells; }
    QVariant coverage() const;
    bool refreshing() const { return m_refreshing; }
    QString refreshLabel() const { return QStringLiteral("Aktualisieren"); }

    void componentComplete() override;

    // Pulling the view down: the forced synchronisation of the shown week, once at a time.
    Q_INVOKABLE void refresh();
    // The scroll offset that shows the period's slot, whose body starts at bodyTop of the scrolled
    // content, in a view of that height now at contentY; -1 when it is shown already.
    Q_INVOKABLE qreal revealRowY(const QVariant& period, qreal bodyTop, qreal contentY, qreal viewHeight) const;

Q_SIGNALS:
    void inputChanged();
    void layoutChanged();
    void coverageChanged();
    void refreshingChanged();

protected:
    // The weekdays the geometry holds.
    virtual QList<int> shownDays() const = 0;
    // The weekday whose cell the Tab key enters first, if any.
    virtual std::optional<int> preferredDay() const = 0;
    virtual double scale() const = 0;
    virtual QString timeSeparator() const = 0;
    // The drawn date whose coverage counts: the family and its key.
    virtual const Family<StreamProvider<WeekCoverage>, CalendarDay>& coverageFamily() const = 0;
    virtual std::optional<CalendarDay> coverageKey() const = 0;
    // The view's own rows, after the shared ones are built.
    virtual void rebuildView() = 0;

    // Rebuilds everything from the inputs (deferred until the component is complete).
    void rebuild();
    const QList<TimetableDayData>& dayList() const { return m_days; }
    int visiblePeriods() const { return m_visible; }
    const TimetableGridGeometry& gridGeometry() const { return m_geometry->geometry(); }
    const TimegridUnitList& unitList() const { return m_units; }
    const GridAxis& axis() const { return m_axis; }
    std::optional<CalendarDay> mondayDay() const { return m_monday; }
    std::optional<CalendarDay> today() const { return m_today; }
    const ThemeData* themeData() const { return m_theme ? &m_theme->shown() : nullptr; }

private:
    // Takes the week view's drawn week; rebuilds when what this view draws of it changed.
    void takeWeek();
    void watchCoverage();

    QPointer<TimetableWeekViewModel> m_week;
    QList<TimetableDayData> m_days;
    int m_visible = 0;
    TimegridUnitList m_units;
    std::optional<CalendarDay> m_monday;
    QPointer<Theme> m_theme;
    QMetaObject::Connection m_themeConnection;
    std::optional<CalendarDay> m_today;
    bool m_complete = false;

    GridAxis m_axis;
    TimetableGeometryObject* m_geometry;
    QVariant m_entryCell;
    TimeCellRowsModel* m_timeCells;

    std::optional<CalendarDay> m_coverageKey;
    Subscription m_coverageWatch;
    bool m_watchingCoverage = false;
    std::optional<WeekCoverage> m_coverage;
    bool m_refreshing = false;
};

}  // namespace sorvantik
