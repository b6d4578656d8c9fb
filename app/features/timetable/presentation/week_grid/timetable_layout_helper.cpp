/*
 * Places a day's lessons side by side and finds the period under a tap. For the layout, lessons
 * become minute spans, are sorted by start and pass through one sweep that hands out lanes. A
 * group of overlapping lessons closes when the next one starts at or after the latest end so far,
 * and its members then get a common lane count. The tap goes the other way, from a height in a
 * tile back to minutes and a period, using the day's slots without the layout.
 */
#include "app/features/timetable/presentation/week_grid/timetable_layout_helper.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace sorvantik {

namespace {

const QString supervisionType = QStringLiteral("bs");

std::optional<std::pair<int, int>> minutesOf(const TimetableLesson& lesson, const DaySlots& slots)
{
    // An absent type compares unequal, so a lesson without one is treated as an ordinary lesson.
    if (lesson.lsType == supervisionType) {
        const std::optional<BreakSlot> gap = slots.breakAfter(lesson.period);
        if (!gap) {
            return std::nullopt;
        }
        return std::pair{gap->start.minutes(), gap->end.minutes()};
    }
    // This bound holds for ordinary lessons alone; a supervision's period has already gone to
    // breakAfter as it is.
    if (lesson.period < 1) {
        return std::nullopt;
    }
    const std::optional<LessonSlot> first = slots.slotFor(lesson.period);
    const std::optional<LessonSlot> last = slots.slotFor(lesson.lastPeriod());
    if (!first || !last) {
        return std::nullopt;
    }
    return std::pair{first->start.minutes(), last->end.minutes()};
}

// Lanes of one group of overlapping nodes: each node's lane, and the lanes' count for all.
void pack(QList<LessonLayoutNode>& nodes, const std::vector<std::vector<qsizetype>>& lanes)
{
    const int count = int(lanes.size());
    for (int lane = 0; lane < count; ++lane) {
        for (const qsizetype index : lanes[size_t(lane)]) {
            nodes[index].column = lane;
            nodes[index].columnCount = count;
        }
    }
}

}  // namespace

QList<LessonLayoutNode> TimetableLayoutHelper::calculateLayout(const QList<TimetableLesson>& lessons,
                                                               const TimegridUnitList& units)
{
    if (lessons.isEmpty()) {
        return {};
    }
    return calculateLayout(lessons, DaySlots::cached(units));
}

QList<LessonLayoutNode> TimetableLayoutHelper::calculateLayout(const QList<TimetableLesson>& lessons,
                                                               const DaySlots& slots)
{
    QList<LessonLayoutNode> nodes;
    nodes.reserve(lessons.size());
    for (const TimetableLesson& lesson : lessons) {
        if (const auto minutes = minutesOf(lesson, slots)) {
            nodes.append(LessonLayoutNode{lesson, minutes->first, minutes->second, 0, 1});
        }
    }
    // The sweep relies on rising starts. Of two lessons that start together, the longer comes
    // first and so takes the lower lane.
    std::stable_sort(nodes.begin(), nodes.end(), [](const LessonLayoutNode& a, const LessonLayoutNode& b) {
        if (a.start != b.start) {
            return a.start < b.start;
        }
        return a.end - a.start > b.end - b.start;
    });

    std::vector<std::vector<qsizetype>> lanes;
    int latestEnd = 0;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const LessonLayoutNode& node = nodes[i];
        // Take 480–570, 485–530, 530–575 and 575–620. The first gets lane 0, the second lane 1,
        // and the third reuses lane 1, free since 530. The fourth starts at the latest end, 575,
        // so the first three are closed with two lanes and it begins a group of its own.
        if (node.start >= latestEnd) {
            pack(nodes, lanes);
            lanes.clear();
            latestEnd = 0;
        }
        // The last lesson of a lane is enough to test, since those in a lane follow one another.
        // Lessons that merely touch can share a lane.
        auto open = std::find_if(lanes.begin(), lanes.end(), [&](const std::vector<qsizetype>& lane) {
            return nodes[lane.back()].end <= node.start;
        });
        if (open != lanes.end()) {
            open->push_back(i);
        } else {
            lanes.push_back({i});
        }
        latestEnd = std::max(latestEnd, node.end);
    }
    // No later lesson closes the last group, so it is written here.
    pack(nodes, lanes);
    return nodes;
}

int TimetableLayoutHelper::periodForTapOffset(int periodCount, int period, const TimegridUnitList& units, double offset,
                                              double innerHeight)
{
    // The negated comparison also catches a NaN height, which would pass a plain test for <= 0.
    if (periodCount <= 1 || !(innerHeight > 0)) {
        return period;
    }
    const DaySlots slots = DaySlots::cached(units);
    const int last = period + periodCount - 1;
    const std::optional<LessonSlot> first = slots.slotFor(period);
    const std::optional<LessonSlot> lastSlot = slots.slotFor(last);
    if (!first || !lastSlot) {
        return period;
    }
    const int start = first->start.minutes();
    const int total = lastSlot->end.minutes() - start;
    if (total <= 0) {
        return period;
    }
    const double y = std::clamp(offset, 0.0, innerHeight);
    // A tile for 600–645 and 665–710 spans 110 minutes. A tap at 50 of a height of 110 means
    // minute 650, past the end of the first slot, so the later period is returned.
    const double tapped = start + y / innerHeight * total;
    // The last period is not tested: it is the answer when no earlier slot ends after the tap. A
    // period without a slot is passed over.
    for (int q = period; q <= last - 1; ++q) {
        const std::optional<LessonSlot> slot = slots.slotFor(q);
        if (slot && tapped < slot->end.minutes()) {
            return q;
        }
    }
    return last;
}

}  // namespace sorvantik
