/*
 * Turns an edit of a class's lessons into the rows to insert, update and delete, without storing
 * anything itself. Apart from add, an operation first looks the lesson up by id in the given rows,
 * then checks whether the edit is possible, and builds the result from copies, so stored stays
 * untouched. A row that lives on keeps its id and goes into the updates; a row split off from it
 * is a copy with its id cleared and goes into the inserts. Errors are thrown before a result is
 * returned, so the caller gets a complete change set or none.
 */
#include "packages/timetable/schedule_series_plan.h"

#include "packages/timetable/merge_pair.h"
#include "packages/timetable/schedule_calculation_service.h"
#include "packages/timetable/schedule_overlap_exception.h"
#include "packages/timetable/schedule_unit_exception.h"
#include "packages/timetable/split_plan.h"

#include <algorithm>
#include <iterator>

namespace sorvantik {

namespace {

// Because this never returns, existing cannot reach its dereference with a null pointer.
[[noreturn]] void throwGone()
{
    throw ScheduleUnitException(QStringLiteral("Die Stunde gibt es nicht mehr."));
}

// The pointer leads into stored, so it holds only while that list lives and is not modified; null
// means that no row has the id.
const ScheduleEntity* find(const QList<ScheduleEntity>& stored, const QString& id)
{
    const auto it =
        std::find_if(stored.cbegin(), stored.cend(), [&](const ScheduleEntity& schedule) { return schedule.id == id; });
    return it == stored.cend() ? nullptr : &*it;
}

const ScheduleEntity& existing(const QList<ScheduleEntity>& stored, const QString& id)
{
    const ScheduleEntity* schedule = find(stored, id);
    if (!schedule) {
        throwGone();
    }
    return *schedule;
}

// A partial delete of a day on which the lesson no longer occurs would bring back what another
// device changed.
const ScheduleEntity& occurringOn(const QList<ScheduleEntity>& stored, const QString& id, CalendarDay day)
{
    const ScheduleEntity& schedule = existing(stored, id);
    if (!schedule.occursOn(day)) {
        throwGone();
    }
    return schedule;
}

// Takes the row by value and changes the copy. The id stays, so the result updates the same row
// unless the caller clears it.
ScheduleEntity withValidity(ScheduleEntity schedule, CalendarDay first, CalendarDay last)
{
    schedule.validity = DaySpan(first, last);
    return schedule;
}

}  // namespace

ScheduleChanges ScheduleSeriesPlan::add(const QList<ScheduleEntity>& stored, const ScheduleEntity& lesson)
{
    if (ScheduleCalculationService().overlapsExisting(lesson.dayOfWeek, lesson.duration, stored, lesson.intervalWeeks,
                                                      lesson.period, lesson.validity)) {
        throw ScheduleOverlapException();
    }
    // The braces fill inserts, updates and ids to delete, in this order.
    return ScheduleChanges{{lesson}, {}, {}};
}

ScheduleChanges ScheduleSeriesPlan::move(const QList<ScheduleEntity>& stored, const QString& id, int weekday,
                                         int period, int duration)
{
    const ScheduleEntity& current = existing(stored, id);
    ScheduleEntity moved = current;
    moved.dayOfWeek = weekday;
    moved.period = period;
    moved.duration = duration;
    // Must come before the comparison and the overlap check, as a single lesson's day moves too:
    // from Wednesday 8 October 2025 to weekday 5 gives 10 October.
    moved.validity = current.validityMovedTo(weekday);
    // Nothing was moved, so no row is written and no collision is reported, even if the stored
    // rows already overlap.
    if (moved == current) {
        return {};
    }
    // The lesson's own row is left out, or moving periods 3–4 to 4–5 would collide with itself in
    // period 4.
    QList<ScheduleEntity> others;
    std::copy_if(stored.cbegin(), stored.cend(), std::back_inserter(others),
                 [&](const ScheduleEntity& schedule) { return schedule.id != id; });
    if (ScheduleCalculationService().overlapsExisting(weekday, duration, others, current.intervalWeeks, period,
                                                      moved.validity)) {
        throw ScheduleOverlapException();
    }
    return ScheduleChanges{{}, {moved}, {}};
}

ScheduleChanges ScheduleSeriesPlan::splitIntoSingles(const QList<ScheduleEntity>& stored, const QString& id)
{
    const ScheduleEntity& current = existing(stored, id);
    const std::optional<SplitPlan> plan = SplitPlan::of(current);
    if (!plan) {
        throw ScheduleUnitException(QStringLiteral("Teilen nicht möglich: Die Stunde ist schon eine Einzelstunde."));
    }
    ScheduleChanges changes;
    // The original row shrinks to its first period. Period 3 with duration 3 becomes an update at
    // 3 and inserts at 4 and 5; the same periods stay covered, so no overlap check is needed.
    ScheduleEntity first = current;
    first.duration = 1;
    changes.updates.append(first);
    for (const int newPeriod : plan->newPeriods()) {
        ScheduleEntity single = first;
        single.id.clear();
        single.period = newPeriod;
        changes.inserts.append(single);
    }
    return changes;
}

ScheduleChanges ScheduleSeriesPlan::mergeWithNext(const QList<ScheduleEntity>& stored, const QString& id)
{
    const ScheduleEntity& current = existing(stored, id);
    const std::optional<MergePair> pair = MergePair::withNext(current, stored);
    if (!pair) {
        throw ScheduleUnitException(
            QStringLiteral("Zusammenfassen nicht möglich: Es gibt keine passende Folgestunde mehr."));
    }
    // Durations 2 and 1 give one lesson of 3 periods. The second row goes in the same change set,
    // or its period would be covered twice.
    ScheduleEntity joined = pair->first;
    joined.duration = pair->first.duration + pair->second.duration;
    return ScheduleChanges{{}, {joined}, {pair->second.id}};
}

ScheduleChanges ScheduleSeriesPlan::deleteWholeSeries(const QList<ScheduleEntity>& stored, const QString& id)
{
    // Uses find instead of existing, because a missing row is already the wanted outcome here and
    // no error.
    if (!find(stored, id)) {
        return {};
    }
    return ScheduleChanges{{}, {}, {id}};
}

ScheduleChanges ScheduleSeriesPlan::deleteThisAndFuture(const QList<ScheduleEntity>& stored, const QString& id,
                                                        CalendarDay day)
{
    const ScheduleEntity& current = occurringOn(stored, id, day);
    const CalendarDay last = day.previous();
    // True when day is the first day of validity: no day is left before it, so the row goes
    // instead of getting a span that ends before it starts.
    if (last < current.validity.start()) {
        return ScheduleChanges{{}, {}, {id}};
    }
    return ScheduleChanges{{}, {withValidity(current, current.validity.start(), last)}, {}};
}

ScheduleChanges ScheduleSeriesPlan::deleteSingleOccurrence(const QList<ScheduleEntity>& stored, const QString& id,
                                                           CalendarDay day)
{
    const ScheduleEntity& current = occurringOn(stored, id, day);
    const CalendarDay before = day.previous();
    // An interval of 0 also means weekly; without the lower bound of 1, next would be day itself
    // and the deleted lesson would stay. Next must be an occurrence, since weeks count from the
    // start of validity: for a fortnightly Tuesday without 7 October, a start on 21 October keeps
    // the rhythm, while one on 8 October would bring a lesson on the 14th.
    const CalendarDay next = day.addWeeks(std::max(1, current.intervalWeeks));
    const bool hasNext = next <= current.validity.end();
    // With nothing before day, one row is enough: its start moves to the next occurrence, or it is
    // deleted if there is none.
    if (before < current.validity.start()) {
        if (hasNext) {
            return ScheduleChanges{{}, {withValidity(current, next, current.validity.end())}, {}};
        }
        return ScheduleChanges{{}, {}, {id}};
    }
    // The original row keeps the part before day, and the rest becomes a new row. A weekly Tuesday
    // series without 7 October ends on the 6th and continues from the 14th to the old end.
    ScheduleChanges changes{{}, {withValidity(current, current.validity.start(), before)}, {}};
    if (hasNext) {
        ScheduleEntity continuation = withValidity(current, next, current.validity.end());
        continuation.id.clear();
        changes.inserts.append(continuation);
    }
    return changes;
}

}  // namespace sorvantik
