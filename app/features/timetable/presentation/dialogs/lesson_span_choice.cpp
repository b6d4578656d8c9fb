/*
 * Turns the lengths that fit at one place into what the chooser displays, and picks the length the
 * caller should end up with. lessonSpanChoice works only from its arguments and returns plain
 * values that can be compared. It settles the correction first, then builds the two rows of chips,
 * then the texts, and spanBlockReason words the first obstacle among the options. The caller's
 * length itself is never changed here: a misfit shows only as a clamped value that differs from
 * it.
 */
#include "app/features/timetable/presentation/dialogs/lesson_span_choice.h"

#include "packages/timetable/lesson_span.h"

#include <set>

namespace sorvantik {

namespace {

// Lengths 1 to 4 always get a chip, disabled where they do not fit; from 5 on a length appears
// only if it can be chosen.
constexpr int kSegments = 4;

}  // namespace

QString spanBlockReason(const SpanBlock& block, int startPeriod, const QString& className)
{
    const QString start = QString::number(startPeriod);
    if (const auto* ends = std::get_if<DayEnds>(&block)) {
        // The grid ends before the start, so not even one period fits: start 8 with an end at 6
        // gives this text, an end at 8 the one below.
        if (ends->period < startPeriod) {
            return QStringLiteral("Das Raster hat die ") + start + QStringLiteral(". Stunde nicht.");
        }
        return QStringLiteral("Länger geht hier nicht: Das Raster endet nach der ") + QString::number(ends->period)
               + QStringLiteral(". Stunde.");
    }
    const int period = std::get<CollidesWith>(block).period;
    if (period == startPeriod) {
        return QStringLiteral("In der ") + start + QStringLiteral(". Stunde hat die ") + className
               + QStringLiteral(" schon Unterricht.");
    }
    return QStringLiteral("Länger geht hier nicht: Ab der ") + QString::number(period)
           + QStringLiteral(". Stunde hat die ") + className + QStringLiteral(" schon Unterricht.");
}

LessonSpanChoice lessonSpanChoice(const LessonSpanOptions& options, std::optional<int> length,
                                  std::optional<int> ownLength, const QString& className)
{
    // An empty ownLength equals no number, so without one the options alone decide.
    auto allowed = [&](int n) { return options.isAllowed(n) || ownLength == n; };
    LessonSpanChoice choice;
    if (length && allowed(*length)) {
        choice.clamped = length;
    } else if (ownLength) {
        // The lesson's own length comes before the longest one that fits: a wanted 4 that is not
        // allowed falls back to an own 2, even where 3 would fit.
        choice.clamped = ownLength;
    } else if (options.maxAllowed() >= 1) {
        choice.clamped = options.maxAllowed();
    }

    // The set sorts and drops duplicates: an own length of 5 that is also among the options
    // appears once, and the first entry is the smallest, as firstBeyond() needs.
    std::set<int> longer;
    for (const LessonSpanOption& option : options.options) {
        if (option.isAllowed() && option.count > kSegments) {
            longer.insert(option.count);
        }
    }
    if (ownLength && *ownLength > kSegments) {
        longer.insert(*ownLength);
    }
    for (int n = 1; n <= kSegments; ++n) {
        choice.segments.append(SpanChip{n, QString::number(n), LessonSpan::labelFor(n), allowed(n)});
    }
    if (!longer.empty()) {
        choice.segments.append(
            SpanChip{kMoreSpanChip, QStringLiteral("mehr"), QStringLiteral("Längere Stunden"), true});
    }
    for (int n : longer) {
        choice.beyond.append(SpanChip{n, QString::number(n), QString::number(n) + QStringLiteral(" Stunden"), true});
    }
    if (length) {
        // Follows the wanted length, not the clamped one: 6 selects "mehr" and opens the second
        // row, 3 selects its own chip.
        choice.selectedSegment = *length <= kSegments ? *length : kMoreSpanChip;
        choice.showBeyond = *length > kSegments;
        choice.followLine = LessonSpan::labelFor(*length);
        if (const std::optional<LessonSpanOption> option = options.option(*length)) {
            const QString times = option->timeLabel();
            if (!times.isEmpty()) {
                choice.followLine += QStringLiteral(" · ") + times;
            }
        }
    }
    if (const std::optional<SpanBlock> block = options.firstBlock()) {
        choice.reason = spanBlockReason(*block, options.startPeriod, className);
    }
    return choice;
}

}  // namespace sorvantik
