/*
 * Builds the Monday to Friday grid from own schedules and imported lessons, and works out up to
 * which period the rows are occupied. mergeUntisLessons() joins adjoining imported tiles;
 * buildGrid() does not merge, it takes the tiles as given and settles conflicts between them and
 * the own lessons. One rule, blockFor(), decides in the grid and in both period computations
 * whether a day is taught, so a blocked day shows no lessons and adds no rows. The off-grid count
 * and the expand button work on finished days. No state is kept between calls.
 */
#include "app/features/timetable/timetable_merge_helper.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace sorvantik {

namespace {

// The label is set only for a day of another school year.
struct Block
{
    DayBlock block = DayBlock::none;
    std::optional<QString> otherYearLabel;
};

// The order matters: a holiday in another school year reads as that year, a holiday outside the
// teaching window as a holiday.
Block blockFor(CalendarDay day, const SchoolYearConfigSet& configs, const QString& viewedLabel,
               const Holidays& holidays)
{
    // The day's own year is compared with the viewed one: with 23/24 viewed, a day labelled 24/25
    // ends here and carries 24/25 along.
    const QString label = configs.labelOf(day);
    if (label != viewedLabel) {
        return {DayBlock::otherSchoolYear, label};
    }
    if (holidays.isHoliday(day)) {
        return {DayBlock::holiday, std::nullopt};
    }
    if (configs.containing(day).isTeachingDay(day)) {
        return {DayBlock::none, std::nullopt};
    }
    return {DayBlock::outsideTeachingWindow, std::nullopt};
}

// Both ends count: periods 3 to 4 overlap a lesson in period 4, but not one in period 5.
bool overlaps(const ScheduleEntity& schedule, const TimetableLesson& lesson)
{
    return schedule.period <= lesson.lastPeriod() && lesson.period <= schedule.lastPeriod();
}

// Every occurring schedule counts, also one whose class is gone or that an imported lesson hides.
int maxScheduledPeriodOn(CalendarDay day, const QList<ScheduleEntity>& schedules)
{
    // Stays 0 when nothing occurs, which the callers take as an unoccupied day.
    int highest = 0;
    for (const ScheduleEntity& schedule : schedules) {
        if (schedule.occursOn(day)) {
            highest = std::max(highest, schedule.lastPeriod());
        }
    }
    return highest;
}

int maxImportedPeriodOn(CalendarDay day, const QList<TimetableLesson>& untisLessons)
{
    int highest = 0;
    for (const TimetableLesson& lesson : untisLessons) {
        // A lesson without a date equals no day and is left out.
        if (lesson.date == day) {
            highest = std::max(highest, lesson.lastPeriod());
        }
    }
    return highest;
}

// Builds the tile of an own lesson. Its date stays unset, so the day is known only from the
// TimetableDayData holding the tile.
TimetableLesson ownLesson(const ScheduleEntity& schedule, const SchoolClassEntity& schoolClass)
{
    TimetableLesson lesson;
    lesson.className = schoolClass.name;
    lesson.subject = schoolClass.subject.value_or(QString());
    lesson.period = schedule.period;
    lesson.periodCount = schedule.duration;
    lesson.source = LessonSource::manual;
    lesson.classId = schedule.classId;
    lesson.schoolClass = schoolClass;
    lesson.schedule = schedule;
    return lesson;
}

// Tiles that differ in status must stay apart. isPrimary is not compared, because joined()
// combines it.
bool sameFlags(const TimetableLesson& a, const TimetableLesson& b)
{
    return a.isCancelled == b.isCancelled && a.isChanged == b.isChanged && a.isSubstitution == b.isSubstitution
           && a.isSubstitutedOut == b.isSubstitutedOut && a.isSubstitutingOther == b.isSubstitutingOther
           && a.isExam == b.isExam && a.isAdditional == b.isAdditional && a.isEvent == b.isEvent
           && a.lsType == b.lsType;
}

// Two linked classes are compared by id alone, whatever their texts say. If either link is
// missing, className and subject must both match.
bool sameClass(const TimetableLesson& a, const TimetableLesson& b)
{
    const std::optional<QString> left = a.linkedClassId();
    const std::optional<QString> right = b.linkedClassId();
    if (left && right) {
        return *left == *right;
    }
    return a.className == b.className && a.subject == b.subject;
}

// L continues M when it starts where M ends or inside M.
bool continues(const TimetableLesson& m, const TimetableLesson& l)
{
    // The first period after M: period 3 with two periods gives 5. L may start at 3, 4 or 5; a
    // start at 6 leaves a gap and stays separate.
    const int mEnd = m.period + m.periodCount;
    return l.period == mEnd || (m.period <= l.period && l.period < mEnd);
}

std::optional<QString> joinText(const std::optional<QString>& first, const std::optional<QString>& second,
                                const QString& separator)
{
    // A missing or identical second text adds nothing, so two tiles in the same room show it once.
    // The comparison is with the whole text joined so far.
    if (!second || second == first) {
        return first;
    }
    if (!first) {
        return second;
    }
    return *first + separator + *second;
}

TimetableLesson joined(const TimetableLesson& m, const TimetableLesson& l)
{
    // Starts from M, so everything not set below, such as ids, class and flags, keeps M's value.
    TimetableLesson merged = m;
    const int mEnd = m.period + m.periodCount;
    // Adjoining lengths add up: 1 to 2 and then 3 gives 2 + 1 = 3. Inside M the later end counts:
    // M from 1 to 3 and L from 2 to 5 gives max(4, 6) - 1 = 5, while L in period 2 alone leaves M
    // at 3.
    merged.periodCount =
        l.period == mEnd ? m.periodCount + l.periodCount : std::max(mEnd, l.period + l.periodCount) - m.period;
    merged.isPrimary = m.isPrimary || l.isPrimary;
    merged.infoText = joinText(m.infoText, l.infoText, QStringLiteral(" / "));
    merged.substText = joinText(m.substText, l.substText, QStringLiteral(" / "));
    merged.roomName = joinText(m.roomName, l.roomName, QStringLiteral(", "));
    return merged;
}

}  // namespace

QList<TimetableDayData>
TimetableMergeHelper::buildGrid(const QString& viewedLabel, const QList<SchoolClassEntity>& classes,
                                const QList<UntisDayEntry>& dayEntries, const Holidays& holidays,
                                const QList<TimetableLesson>& untisLessons, CalendarDay monday,
                                const QList<ScheduleEntity>& schedules, const SchoolYearConfigSet& configs)
{
    // The first class of an id wins, as a walk through the list would find it.
    QHash<QString, const SchoolClassEntity*> classById;
    // The values point into the classes argument and are valid only during this call.
    classById.reserve(classes.size());
    for (const SchoolClassEntity& schoolClass : classes) {
        // Needed because insert() would replace an earlier entry of the same id.
        if (!classById.contains(schoolClass.id)) {
            classById.insert(schoolClass.id, &schoolClass);
        }
    }

    QList<TimetableDayData> days;
    days.reserve(5);
    for (int weekday = 1; weekday <= 5; ++weekday) {
        // Weekday 1 adds 0 days and weekday 5 adds 4, so the argument must be a Monday for weekday
        // and date to agree.
        const CalendarDay day = monday.addDays(weekday - 1);
        Block block = blockFor(day, configs, viewedLabel, holidays);
        if (block.block != DayBlock::none) {
            // A blocked day still gets its entry, without lessons or day entries, so that the
            // result has five days and index weekday - 1 fits.
            days.append(TimetableDayData{weekday, {}, {}, block.block, std::move(block.otherYearLabel)});
            continue;
        }

        // Keeps the day's imported lessons complete, also those that give way below, because the
        // own lessons are checked against this list.
        QList<const TimetableLesson*> imported;
        for (const TimetableLesson& lesson : untisLessons) {
            if (lesson.date == day) {
                imported.append(&lesson);
            }
        }
        QList<const ScheduleEntity*> occurring;
        for (const ScheduleEntity& schedule : schedules) {
            if (schedule.occursOn(day)) {
                occurring.append(&schedule);
            }
        }

        QList<TimetableLesson> lessons;
        lessons.reserve(imported.size() + occurring.size());
        for (const TimetableLesson* lesson : imported) {
            const std::optional<QString> classId = lesson->linkedClassId();
            // A cancelled import disappears only for a single own lesson of the same class in an
            // overlapping period. With a cancelled period 3 and an own single lesson from 3 to 4,
            // only the own one is shown; an import without a linked class stays.
            const bool givesWay =
                lesson->isCancelled && classId
                && std::any_of(occurring.begin(), occurring.end(), [&](const ScheduleEntity* own) {
                       return own->isManualOverride && own->classId == *classId && overlaps(*own, *lesson);
                   });
            if (!givesWay) {
                lessons.append(*lesson);
            }
        }
        for (const ScheduleEntity* own : occurring) {
            const SchoolClassEntity* schoolClass = classById.value(own->classId, nullptr);
            // Without its class there is no name to show, so the schedule gets no tile.
            if (schoolClass == nullptr) {
                continue;
            }
            // A regular schedule is hidden by an overlapping import of its class, also by a
            // cancelled one: the cancelled tile then shows in its place. A single lesson is never
            // hidden, so it can stand next to an import that is not cancelled.
            const bool standsIn = !own->isManualOverride
                                  && std::any_of(imported.begin(), imported.end(), [&](const TimetableLesson* lesson) {
                                         return lesson->linkedClassId() == own->classId && overlaps(*own, *lesson);
                                     });
            if (!standsIn) {
                lessons.append(ownLesson(*own, *schoolClass));
            }
        }

        QList<UntisDayEntry> entries;
        for (const UntisDayEntry& entry : dayEntries) {
            // Day entries are only sorted to their day; they take no part in the conflicts above.
            if (entry.date == day) {
                entries.append(entry);
            }
        }
        days.append(TimetableDayData{weekday, std::move(lessons), std::move(entries), DayBlock::none, std::nullopt});
    }
    return days;
}

QList<TimetableLesson> TimetableMergeHelper::mergeUntisLessons(QList<TimetableLesson> lessons)
{
    // The order prepares the joining: a lesson must come after the one it continues. In the same
    // period the primary tile comes first, so it is the one the others join and whose remaining
    // fields survive. Lessons equal in all three keep their given order.
    std::stable_sort(lessons.begin(), lessons.end(), [](const TimetableLesson& a, const TimetableLesson& b) {
        if (a.date != b.date) {
            return a.date < b.date;
        }
        if (a.period != b.period) {
            return a.period < b.period;
        }
        return a.isPrimary && !b.isPrimary;
    });
    QList<TimetableLesson> result;
    result.reserve(lessons.size());
    for (const TimetableLesson& lesson : std::as_const(lessons)) {
        // Looks through all results and not just the last one, since parallel lessons stand in
        // between: with A in 1, B in 1 and A in 2, the second A still joins the first and B stays
        // alone.
        const auto match = std::find_if(result.begin(), result.end(), [&](const TimetableLesson& m) {
            return m.date == lesson.date && sameFlags(m, lesson) && sameClass(m, lesson) && continues(m, lesson);
        });
        if (match == result.end()) {
            result.append(lesson);
        } else {
            *match = joined(*match, lesson);
        }
    }
    return result;
}

DayPeriods TimetableMergeHelper::computeWeekPeriods(const QString& viewedLabel, const QList<DaySlots>& daySlots,
                                                    const Holidays& holidays,
                                                    const QList<TimetableLesson>& untisLessons, CalendarDay monday,
                                                    const QList<ScheduleEntity>& schedules,
                                                    const SchoolYearConfigSet& configs)
{
    // Remembers the answer for each date, as many lessons share a day and the week loop asks for
    // the same days again.
    QHash<qint64, bool> blocked;
    const auto isBlocked = [&](CalendarDay day) {
        auto found = blocked.constFind(day.epochDays());
        if (found == blocked.cend()) {
            found =
                blocked.insert(day.epochDays(), blockFor(day, configs, viewedLabel, holidays).block != DayBlock::none);
        }
        return *found;
    };
    int occupied = 0;
    for (const TimetableLesson& lesson : untisLessons) {
        // Lessons without a date are skipped. Dates are not compared with the given Monday, so the
        // list should hold this week's lessons only.
        if (lesson.date && !isBlocked(*lesson.date)) {
            occupied = std::max(occupied, lesson.lastPeriod());
        }
    }
    for (int weekday = 1; weekday <= 5; ++weekday) {
        const CalendarDay day = monday.addDays(weekday - 1);
        if (!isBlocked(day)) {
            occupied = std::max(occupied, maxScheduledPeriodOn(day, schedules));
        }
    }
    // Each day gets the same highest period, so one long day sets the rows for the whole week:
    // with Tuesday up to 9 and the others up to 6, all are built with 9.
    QList<DayPeriods> days;
    days.reserve(daySlots.size());
    for (const DaySlots& slots : daySlots) {
        days.append(DayPeriods::of(slots, occupied));
    }
    return DayPeriods::week(days);
}

// The one-day counterpart of computeWeekPeriods(): only this day's lessons count, so a short day
// is not stretched by a longer one.
DayPeriods TimetableMergeHelper::computePeriodsForDay(const QString& viewedLabel, CalendarDay day,
                                                      const Holidays& holidays,
                                                      const QList<TimetableLesson>& untisLessons,
                                                      const QList<ScheduleEntity>& schedules,
                                                      const SchoolYearConfigSet& configs, const DaySlots& daySlots)
{
    // Stays 0 on a blocked day, even if lessons are stored for it.
    int occupied = 0;
    if (blockFor(day, configs, viewedLabel, holidays).block == DayBlock::none) {
        occupied = std::max(maxImportedPeriodOn(day, untisLessons), maxScheduledPeriodOn(day, schedules));
    }
    return DayPeriods::of(daySlots, occupied);
}

// Counts own tiles that the grid can't place. Tiles hidden by an import or lacking their class are
// not in the days and so not counted.
int TimetableMergeHelper::offGridOwnCount(const QList<TimetableDayData>& days, const QList<DaySlots>& daySlots)
{
    int count = 0;
    for (const TimetableDayData& day : days) {
        // The slots are ordered by weekday from Monday, so the list needs an entry for every
        // weekday in the days.
        const DaySlots& slots = daySlots.at(day.weekday - 1);
        for (const TimetableLesson& lesson : day.lessons) {
            if (lesson.source != LessonSource::manual) {
                continue;
            }
            // First and last period must both be selectable: a lesson of two periods starting in 8
            // counts as off the grid when 9 is not selectable. The check for at least 1 comes
            // first, so lower numbers never reach the slots.
            const bool inGrid =
                lesson.period >= 1 && slots.isSelectable(lesson.period) && slots.isSelectable(lesson.lastPeriod());
            if (!inGrid) {
                ++count;
            }
        }
    }
    return count;
}

bool TimetableMergeHelper::showExpandPeriodsButton(const QList<TimetableDayData>& days, std::optional<int> weekday,
                                                   const DayPeriods& periods)
{
    // With nothing hidden there is nothing to expand, whichever view is open.
    if (!periods.hasHiddenPeriods()) {
        return false;
    }
    // No weekday means the whole week is shown; one unblocked day is then enough for the button.
    if (!weekday) {
        return std::any_of(days.begin(), days.end(),
                           [](const TimetableDayData& day) { return day.block == DayBlock::none; });
    }
    // In the view of one day only that day counts: a holiday gets no button, and neither does a
    // weekday that is not in the list.
    return std::any_of(days.begin(), days.end(), [&](const TimetableDayData& day) {
        return day.weekday == *weekday && day.block == DayBlock::none;
    });
}

}  // namespace sorvantik
