/*
 * Finds what a day's lessons and its time grid say about one moment. The lessons are searched
 * first, and a running one wins. The grid's break is consulted only when no lesson runs, so a
 * lesson that spans a break hides that break. Supervision entries never count as running or as
 * next and only decorate the break they belong to. The functions keep no state, and the result
 * holds copies of the lessons it names.
 */
#include "app/features/timetable/current_slot.h"

#include <algorithm>

namespace sorvantik {

namespace {

bool isSupervision(const TimetableLesson& lesson)
{
    return lesson.lsType == QStringLiteral("bs");
}

}  // namespace

std::optional<std::pair<ClockTime, ClockTime>> spanOf(const TimetableLesson& lesson, const DaySlots& daySlots)
{
    const std::optional<LessonSlot> first = daySlots.slotFor(lesson.period);
    const std::optional<LessonSlot> last = daySlots.slotFor(lesson.lastPeriod());
    // Both ends must lie on the grid: a double lesson whose second period has no slot gets no span
    // at all, not a shortened one.
    if (!first || !last) {
        return std::nullopt;
    }
    return std::make_pair(first->start, last->end);
}

CurrentSlot deriveCurrentSlot(const QList<TimetableLesson>& lessons, ClockTime time, const DaySlots& daySlots)
{
    QList<const TimetableLesson*> candidates;
    for (const TimetableLesson& lesson : lessons) {
        if (isSupervision(lesson)) {
            continue;
        }
        const auto span = spanOf(lesson, daySlots);
        // The end is exclusive: with a span from 08:00 to 08:45, 08:45 no longer matches, so
        // back-to-back lessons do not both run at the boundary.
        if (span && span->first <= time && time < span->second) {
            candidates.append(&lesson);
        }
    }
    if (!candidates.isEmpty()) {
        // Stable: candidates equal in both keys keep the day's order.
        const auto rank = [](const TimetableLesson* lesson) {
            // False sorts before true, so (held, with class) comes first and (cancelled, without
            // class) last; being held outweighs having a class.
            return std::make_pair(lesson->isCancelled, !lesson->linkedClassId().has_value());
        };
        std::stable_sort(candidates.begin(), candidates.end(),
                         [&](const TimetableLesson* a, const TimetableLesson* b) { return rank(a) < rank(b); });
        return CurrentLesson{*candidates.first()};
    }

    const std::optional<DaySlotRef> place = daySlots.at(time);
    const auto* inBreak = place ? std::get_if<BreakAfterRef>(&*place) : nullptr;
    if (inBreak == nullptr) {
        return NoCurrentSlot{};
    }
    const std::optional<BreakSlot> pause = daySlots.breakAfter(inBreak->period);
    if (!pause) {
        return NoCurrentSlot{};
    }
    const TimetableLesson* supervision = nullptr;
    const TimetableLesson* next = nullptr;
    ClockTime nextStart = ClockTime::fromMinutes(0);
    for (const TimetableLesson& lesson : lessons) {
        if (isSupervision(lesson)) {
            // A supervision's period is compared with the period the break follows. The first
            // match in list order stays.
            if (lesson.period == inBreak->period && supervision == nullptr) {
                supervision = &lesson;
            }
            continue;
        }
        if (lesson.isCancelled) {
            continue;
        }
        const auto span = spanOf(lesson, daySlots);
        // The strict comparison keeps the earlier list entry when two lessons start at the same
        // time.
        if (span && span->first >= time && (next == nullptr || span->first < nextStart)) {
            next = &lesson;
            nextStart = span->first;
        }
    }
    CurrentBreak result{pause->end, std::nullopt, std::nullopt};
    if (next != nullptr) {
        result.next = *next;
    }
    if (supervision != nullptr) {
        result.supervision = *supervision;
    }
    return result;
}

}  // namespace sorvantik
