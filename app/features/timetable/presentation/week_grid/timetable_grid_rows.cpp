/*
 * Turns slots, laid-out lessons and day data into the plain row values the timetable views draw.
 * The functions hold no changing state; each result follows from the arguments alone. Time labels,
 * empty-period cells and tiles take their vertical place from the GridAxis passed in, so they line
 * up when the caller passes the same one. The geometry adds what the axis can't tell: a tile's
 * lane, whether a period is free and which lesson keeps a shared cell.
 */
#include "app/features/timetable/presentation/week_grid/timetable_grid_rows.h"

#include "app/core/theme/theme.h"
#include "app/features/timetable/presentation/cells/day_block_style.h"
#include "app/features/timetable/presentation/week_grid/grid_cells.h"

#include <QHash>
#include <algorithm>
#include <QStringList>

namespace sorvantik {

QString lessonKey(const TimetableLesson& lesson)
{
    // A schedule's id goes before the class; without a schedule the class id is used, or the class
    // name if there is none. The prefix keeps equal ids of different origins apart. An Untis
    // lesson without schedule or type, with class id 12, subject M, period 3 and count 2, gives
    // "u:12|M|3|2|".
    const QString origin = lesson.schedule
                               ? QStringLiteral("s:") + lesson.schedule->id
                               : (lesson.source == LessonSource::untis ? QStringLiteral("u:") : QStringLiteral("m:"))
                                     + lesson.classId.value_or(lesson.className);
    return QStringList{origin, lesson.subject, QString::number(lesson.period), QString::number(lesson.periodCount),
                       lesson.lsType.value_or(QString())}
        .join(QLatin1Char('|'));
}

namespace {

// A slot's top and extent on the axis.
std::pair<double, double> placeOf(const LessonSlot& slot, const GridAxis& axis)
{
    return {axis.top(slot.start.minutes()), axis.length(slot.start.minutes(), slot.end.minutes())};
}

}  // namespace

QList<TimeCellRow> timeCellRows(const TimegridUnitList& units, int visible, const GridAxis& axis,
                                const QString& separator)
{
    QList<TimeCellRow> rows;
    for (int period = 1; period <= visible; ++period) {
        if (const std::optional<LessonSlot> slot = slotFor(units, period)) {
            const auto [top, extent] = placeOf(*slot, axis);
            rows.append(
                {period, QString::number(period) + QLatin1Char('.'), slotTimeLabel(*slot, separator), top, extent});
        }
    }
    return rows;
}

QList<SlotRow> slotRows(const TimetableGridGeometry& geometry, int day, const TimegridUnitList& units, int visible,
                        const GridAxis& axis)
{
    QList<SlotRow> rows;
    for (int period = 1; period <= visible; ++period) {
        if (const std::optional<LessonSlot> slot = slotFor(units, period)) {
            const auto [top, extent] = placeOf(*slot, axis);
            // Asks for lane 0 because slotFree accepts no other. An occupied period still gets its
            // row, with the flag false.
            rows.append({period, top, extent, geometry.slotFree(TimetableGridCell{period, {day, 0}})});
        }
    }
    return rows;
}

QList<TileRow> tileRows(const TimetableGridGeometry& geometry, int day, const GridAxis& axis)
{
    QList<TileRow> rows;
    QHash<QString, int> seen;
    const QList<LessonLayoutNode> nodes = geometry.nodesFor(day);
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const LessonLayoutNode& node = nodes.at(i);
        QString key = lessonKey(node.lesson);
        // Two lessons alike in every keyed part stay apart by their order.
        if (const int repeat = seen[key]++; repeat > 0) {
            key += QLatin1Char('#') + QString::number(repeat);
        }
        // Lanes split the width evenly: of three lanes, lane 2 starts at 2/3 and is 1/3 wide. The
        // count is at least 1, so the division holds.
        const double share = 1.0 / node.columnCount;
        rows.append({key, node.lesson, node.column, node.column * share, share, axis.top(node.start),
                     axis.length(node.start, node.end), geometry.keepsCell(day, i)});
    }
    return rows;
}

TimetableDayData emptyDay(int weekday)
{
    return TimetableDayData{weekday, {}, {}, DayBlock::none, std::nullopt};
}

TimetableDayData dayOf(const QList<TimetableDayData>& days, int weekday)
{
    for (const TimetableDayData& day : days) {
        // The first entry of the weekday wins, as in the geometry's own search, so both pick the
        // same day if one is listed twice.
        if (day.weekday == weekday) {
            return day;
        }
    }
    return emptyDay(weekday);
}

DayLook dayLook(const ThemeData* theme, const TimetableDayData& day)
{
    const std::optional<DayBlockStyle> style = theme ? DayBlockStyle::of(*theme, day) : std::nullopt;
    // A missing theme and a day for which there is no style end in the same default look.
    if (!style) {
        return {};
    }
    return {true,
            day.block == DayBlock::holiday,
            style->label,
            style->shortLabel,
            toQColor(style->tint),
            toQColor(style->accent)};
}

double revealOffset(double start, double length, double offset, double viewSize)
{
    // The start is tested first, so a thing that sticks out at both ends scrolls to its start.
    if (start < offset) {
        return start;
    }
    if (start + length > offset + viewSize) {
        // A thing taller than the view shows its start.
        return std::min(start, start + length - viewSize);
    }
    return -1;
}

QString weekdayShortName(int weekday)
{
    static const QStringList names{QStringLiteral("Mo"), QStringLiteral("Di"), QStringLiteral("Mi"),
                                   QStringLiteral("Do"), QStringLiteral("Fr")};
    // The list starts at Monday = 1, hence the shift by one; weekend days and numbers out of range
    // give an empty name.
    return weekday >= 1 && weekday <= 5 ? names.at(weekday - 1) : QString();
}

}  // namespace sorvantik
