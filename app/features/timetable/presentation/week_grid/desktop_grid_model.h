#pragma once

#include "app/features/timetable/presentation/week_grid/timetable_grid_view_model.h"

#include <QList>
#include <qqmlregistration.h>

namespace sorvantik {

// The week grid is never narrower than this; a narrower space scrolls it sideways.
inline constexpr double desktopGridMinWidth = 600;
inline constexpr double desktopTimeColumnWidth = 60;
double desktopGridWidth(double availableWidth);

// The week grid's state: five day columns (header, off-grid entries, empty periods, lesson tiles,
// the block label and today's line) on the time axis of the desktop scale, and the keyboard cells
// of the whole week, entered at today when today is shown.
class DesktopGridModel : public TimetableGridViewModel
{
    Q_OBJECT
    QML_ELEMENT
    // Pixels per minute, as the week view derives it from its height.
    Q_PROPERTY(qreal drawScale READ drawScale WRITE setDrawScale NOTIFY inputChanged)
    Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY inputChanged)

    Q_PROPERTY(qreal gridWidth READ gridWidth NOTIFY inputChanged)
    Q_PROPERTY(int entryRowHeight READ entryRowHeight NOTIFY layoutChanged)
    // 1 … 5, or 0 when today is not in the drawn week.
    Q_PROPERTY(int todayWeekday READ todayWeekday NOTIFY layoutChanged)
    Q_PROPERTY(sorvantik::DayColumnsModel* dayColumns READ dayColumns CONSTANT)

public:
    explicit DesktopGridModel(QObject* parent = nullptr);

    qreal drawScale() const { return m_drawScale; }
    void setDrawScale(qreal scale);
    qreal availableWidth() const { return m_availableWidth; }
    void setAvailableWidth(qreal width);
    qreal gridWidth() const { return desktopGridWidth(m_availableWidth); }
    int entryRowHeight() const { return m_entryRowHeight; }
    int todayWeekday() const { return m_todayWeekday.value_or(0); }
    DayColumnsModel* dayColumns() const { return m_dayColumns; }

    // The layers of the column at that index (0 = Monday); the same object for the view's life.
    Q_INVOKABLE sorvantik::SlotRowsModel* slotsOf(int index) const;
    Q_INVOKABLE sorvantik::TileRowsModel* tilesOf(int index) const;
    // The sideways offset that shows the column of that key ("day:lane") in a view of that width
    // now at contentX; -1 when it is shown already.
    Q_INVOKABLE qreal revealColumnX(const QVariant& col, qreal contentX, qreal viewWidth) const;

protected:
    QList<int> shownDays() const override { return {1, 2, 3, 4, 5}; }
    std::optional<int> preferredDay() const override { return shownToday(); }
    double scale() const override { return m_drawScale; }
    QString timeSeparator() const override { return QStringLiteral("\n"); }
    const Family<StreamProvider<WeekCoverage>, CalendarDay>& coverageFamily() const override;
    std::optional<CalendarDay> coverageKey() const override { return mondayDay(); }
    void rebuildView() override;

private:
    // Today's weekday when today lies in the drawn week.
    std::optional<int> shownToday() const;

    qreal m_drawScale = 1.8;
    qreal m_availableWidth = 0;
    int m_entryRowHeight = 0;
    std::optional<int> m_todayWeekday;
    DayColumnsModel* m_dayColumns;
    QList<SlotRowsModel*> m_slots;
    QList<TileRowsModel*> m_tiles;
};

}  // namespace sorvantik
