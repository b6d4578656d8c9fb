/*
 * Turns units, lessons and day data into keyed value maps for the layers of the timetable grid.
 * Time cells and slots share periodRows(), which places each period on the axis and lets the
 * caller add its own values, while tileRows() places the laid-out lessons and keys them with
 * lessonKey(). The remaining functions supply a day's look, a scroll target and weekday names.
 */
#include "app/features/timetable/presentation/timetable_grid_rows.h"

#include "app/core/theme/theme.h"
#include "app/features/timetable/presentation/day_block_style.h"
#include "app/features/timetable/presentation/grid_cells.h"

#include <QHash>
#include <algorithm>
#include <QStringList>

namespace sorvantik {

// Builds the key from the lesson's content, so an unchanged lesson keeps it across rebuilds.
// Schedule id 42, subject Ma, period 3, count 2 and no type give "s:42|Ma|3|2|"; the empty last
// part keeps its place.
QString lessonKey(const TimetableLesson& lesson)
{
    // A schedule wins over the source. Otherwise the class id is used, or the class name without
    // one, and the prefix keeps equal ids of different sources apart.
    const QString origin = lesson.schedule
                               ? QStringLiteral("s:") + lesson.schedule->id
                               : (lesson.source == LessonSource::untis ? QStringLiteral("u:") : QStringLiteral("m:"))
                                     + lesson.classId.value_or(lesson.className);
    return QStringList{origin, lesson.subject, QString::number(lesson.period), QString::number(lesson.periodCount),
                       lesson.lsType.value_or(QString())}
        .join(QLatin1Char('|'));
}

namespace {

// One row per period 1 … visible that has a slot, keyed by the period, placed on the axis; `more`
// adds the layer's own values.
template<typename More>
QList<KeyedRow> periodRows(const TimegridUnitList& units, int visible, const GridAxis& axis, More more)
{
    QList<KeyedRow> rows;
    for (int period = 1; period <= visible; ++period) {
        // A period without a slot leaves a hole and does not renumber the rest: with slots for 1
        // and 3 only, the keys are 1 and 3.
        const std::optional<LessonSlot> slot = slotFor(units, period);
        if (!slot) {
            continue;
        }
        const int start = slot->start.minutes();
        QVariantMap values{{QStringLiteral("period"), period},
                           {QStringLiteral("y"), axis.top(start)},
                           {QStringLiteral("height"), axis.length(start, slot->end.minutes())}};
        // Runs after the shared values are set, so a layer inserting one of their names would
        // replace it.
        more(values, period, *slot);
        rows.append({QString::number(period), values});
    }
    return rows;
}

}  // namespace

QList<KeyedRow> timeCellRows(const TimegridUnitList& units, int visible, const GridAxis& axis, const QString& separator)
{
    // Capturing the separator by reference is enough, as periodRows() calls the function before it
    // returns.
    return periodRows(units, visible, axis, [&separator](QVariantMap& values, int period, const LessonSlot& slot) {
        values.insert(QStringLiteral("number"), QString::number(period) + QLatin1Char('.'));
        values.insert(QStringLiteral("times"), slotTimeLabel(slot, separator));
    });
}

QList<KeyedRow> slotRows(const TimetableGridGeometry& geometry, int day, const TimegridUnitList& units, int visible,
                         const GridAxis& axis)
{
    return periodRows(units, visible, axis, [&geometry, day](QVariantMap& values, int period, const LessonSlot&) {
        values.insert(QStringLiteral("free"), geometry.slotFree(TimetableGridCell{period, {day, 0}}));
    });
}

QList<KeyedRow> tileRows(const TimetableGridGeometry& geometry, int day, const GridAxis& axis)
{
    QList<KeyedRow> rows;
    QHash<QString, int> seen;
    const QList<LessonLayoutNode> nodes = geometry.nodesFor(day);
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const LessonLayoutNode& node = nodes.at(i);
        // The count is kept under the plain key, before the suffix is added. Three equal lessons
        // therefore get the key itself, then "#1" and "#2"; if the first goes, the others each
        // move up one.
        QString key = lessonKey(node.lesson);
        // Two lessons alike in every keyed part stay apart by their order.
        if (const int repeat = seen[key]++; repeat > 0) {
            key += QLatin1Char('#') + QString::number(repeat);
        }
        // Horizontal values are fractions, not pixels: column 1 of 2 gives a share of 0.5 and a
        // left of 0.5. The column count must be at least 1.
        const double share = 1.0 / node.columnCount;
        // keepsCell() is asked by the node's position in the day's list, so the loop must keep the
        // order of nodesFor() and may not skip or sort nodes without carrying the index along.
        rows.append({key,
                     {{QStringLiteral("lesson"), QVariant::fromValue(node.lesson)},
                      {QStringLiteral("lane"), node.column},
                      {QStringLiteral("left"), node.column * share},
                      {QStringLiteral("share"), share},
                      {QStringLiteral("y"), axis.top(node.start)},
                      {QStringLiteral("height"), axis.length(node.start, node.end)},
                      {QStringLiteral("keepsCell"), geometry.keepsCell(day, i)}}});
    }
    return rows;
}

TimetableDayData emptyDay(int weekday)
{
    return TimetableDayData{weekday, {}, {}, DayBlock::none, std::nullopt};
}

// The first entry for the weekday wins. A day missing from the list comes back as an empty,
// unblocked day that still carries the requested weekday.
TimetableDayData dayOf(const QList<TimetableDayData>& days, int weekday)
{
    for (const TimetableDayData& day : days) {
        if (day.weekday == weekday) {
            return day;
        }
    }
    return emptyDay(weekday);
}

QVariantMap dayLook(const ThemeData& theme, const TimetableDayData& day)
{
    const std::optional<DayBlockStyle> style = DayBlockStyle::of(theme, day);
    if (!style) {
        // Both branches fill the same keys, so a reader finds every value with its usual type on
        // an unblocked day too.
        return {{QStringLiteral("blocked"), false},
                {QStringLiteral("holiday"), false},
                {QStringLiteral("label"), QString()},
                {QStringLiteral("shortLabel"), QString()},
                {QStringLiteral("tint"), QColor(Qt::transparent)},
                {QStringLiteral("accent"), QColor(Qt::transparent)}};
    }
    return {{QStringLiteral("blocked"), true},
            {QStringLiteral("holiday"), day.block == DayBlock::holiday},
            {QStringLiteral("label"), style->label},
            {QStringLiteral("shortLabel"), style->shortLabel},
            {QStringLiteral("tint"), toQColor(style->tint)},
            {QStringLiteral("accent"), toQColor(style->accent)}};
}

// Returns the offset that brings the stretch into view with the least movement, or -1 when it is
// already fully visible. With offset 0 and a view of 400, a start of 380 and length 60 end at 440,
// so the result is 40.
double revealOffset(double start, double length, double offset, double viewSize)
{
    if (start < offset) {
        return start;
    }
    if (start + length > offset + viewSize) {
        // A thing taller than the view shows its start.
        return std::min(start, start + length - viewSize);
    }
    // No scrolling needed. Callers must test for this value before using the result as an offset.
    return -1;
}

QString weekdayShortName(int weekday)
{
    static const QStringList names{QStringLiteral("Mo"), QStringLiteral("Di"), QStringLiteral("Mi"),
                                   QStringLiteral("Do"), QStringLiteral("Fr")};
    // Days count from 1, so 3 reads index 2, "Mi". Anything outside 1 to 5 gives an empty string
    // and never reaches the list.
    return weekday >= 1 && weekday <= 5 ? names.at(weekday - 1) : QString();
}

}  // namespace sorvantik
