/*
 * Builds the five-day grid from the base class's week, geometry and axis. A rebuild works out
 * today and the height of the off-grid entries, then refills the slot and tile models of each day
 * and, last, the day columns. The models are created once in the constructor and only get new
 * rows. A new scale rebuilds these rows, while a new width changes just the grid width.
 */
#include "app/features/timetable/presentation/week_grid/desktop_grid_model.h"

#include "app/core/utils/dates/date_helper.h"
#include "app/features/grades/providers.h"

#include <algorithm>

namespace sorvantik {

double desktopGridWidth(double availableWidth)
{
    return std::max(availableWidth, desktopGridMinWidth);
}

DesktopGridModel::DesktopGridModel(QObject* parent)
    : TimetableGridViewModel(parent)
    , m_dayColumns(new DayColumnsModel(this))
{
    for (int i = 0; i < 5; ++i) {
        m_slots.append(new SlotRowsModel(this));
        m_tiles.append(new TileRowsModel(this));
    }
}

void DesktopGridModel::setDrawScale(qreal scale)
{
    if (qFuzzyCompare(scale, m_drawScale)) {
        return;
    }
    m_drawScale = scale;
    Q_EMIT inputChanged();
    // The rows hold pixel positions along the time axis, so a new scale makes them stale until
    // they are rebuilt.
    rebuild();
}

void DesktopGridModel::setAvailableWidth(qreal width)
{
    if (qFuzzyCompare(width, m_availableWidth)) {
        return;
    }
    m_availableWidth = width;
    // No rebuild is needed: tiles store shares of the day's width, and gridWidth() is computed on
    // each read.
    Q_EMIT inputChanged();
}

SlotRowsModel* DesktopGridModel::slotsOf(int index) const
{
    return index >= 0 && index < m_slots.size() ? m_slots.at(index) : nullptr;
}

TileRowsModel* DesktopGridModel::tilesOf(int index) const
{
    return index >= 0 && index < m_tiles.size() ? m_tiles.at(index) : nullptr;
}

qreal DesktopGridModel::revealColumnX(const QVariant& col, qreal contentX, qreal viewWidth) const
{
    // Only the column matters here; row 1 merely completes the key, as cellOf does not check that
    // the row exists.
    const std::optional<TimetableGridCell> cell = geometry()->cellOf(GridCellKey{1, col});
    if (!cell) {
        return -1;
    }
    // At a grid width of 600 each day gets (600 - 60) / 5 = 108 pixels, so Wednesday starts at 60
    // + 2 * 108 = 276. The whole day is revealed, whichever lane the key names.
    const double width = (gridWidth() - desktopTimeColumnWidth) / 5;
    return revealOffset(desktopTimeColumnWidth + (cell->col.day - 1) * width, width, contentX, viewWidth);
}

const Family<StreamProvider<WeekCoverage>, CalendarDay>& DesktopGridModel::coverageFamily() const
{
    return coverageWeekProvider;
}

std::optional<int> DesktopGridModel::shownToday() const
{
    const std::optional<CalendarDay> monday = mondayDay();
    const std::optional<CalendarDay> now = today();
    if (!monday || !now) {
        return std::nullopt;
    }
    // Counted from Monday, Thursday is offset 3 and gives weekday 4; Saturday, at offset 5, and
    // days of other weeks give none.
    const int64_t offset = now->epochDays() - monday->epochDays();
    return offset >= 0 && offset < 5 ? std::optional(int(offset) + 1) : std::nullopt;
}

void DesktopGridModel::rebuildView()
{
    m_todayWeekday = shownToday();
    m_entryRowHeight = untisDayRowHeight(dayList());
    QList<DayColumnRow> columns;
    for (int i = 0; i < 5; ++i) {
        const int weekday = i + 1;
        const TimetableDayData day = dayOf(dayList(), weekday);
        const std::optional<CalendarDay> date = mondayDay() ? std::optional(mondayDay()->addDays(i)) : std::nullopt;
        // An empty optional equals no weekday, so without today in the week no column is marked.
        const bool isToday = m_todayWeekday == weekday;
        columns.append({weekday, weekdayShortName(weekday), date ? DateHelper::formatDayMonth(*date) : QString(),
                        date ? date->toIso() : QString(), isToday, isToday && day.block == DayBlock::none,
                        day.dayEntries, dayLook(themeData(), day)});
        m_slots[i]->setRows(slotRows(gridGeometry(), weekday, unitList(), visiblePeriods(), axis()));
        m_tiles[i]->setRows(tileRows(gridGeometry(), weekday, axis()));
    }
    m_dayColumns->setRows(columns);
}

}  // namespace sorvantik
