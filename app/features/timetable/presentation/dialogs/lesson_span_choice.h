#pragma once

#include "packages/timetable/lesson_span_options.h"

#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

// One chip of the span chooser; -1 is "mehr".
struct SpanChip
{
    int value = 0;
    QString label;
    QString tooltip;
    bool enabled = true;

    friend bool operator==(const SpanChip&, const SpanChip&) = default;
};

// What the span chooser shows for the options at a place, the caller's length and the lesson's
// own length (always offered: its present length at its present place).
struct LessonSpanChoice
{
    // The length the caller must end up with; none when nothing fits.
    std::optional<int> clamped;
    // 1 to 4, then "mehr" while there are longer lengths.
    QList<SpanChip> segments;
    // The selected segment: the length up to 4, -1 above, none without a length.
    std::optional<int> selectedSegment;
    // The longer lengths, shown only while the caller's length is one of them.
    QList<SpanChip> beyond;
    bool showBeyond = false;
    // "Doppelstunde · 08:00–09:35"; empty without a length.
    QString followLine;
    // Why a longer lesson is impossible; empty when nothing is blocked.
    QString reason;
    // The smallest longer length, which "mehr" chooses.
    std::optional<int> firstBeyond() const
    {
        return beyond.isEmpty() ? std::nullopt : std::optional(beyond.first().value);
    }

    friend bool operator==(const LessonSpanChoice&, const LessonSpanChoice&) = default;
};

inline constexpr int kMoreSpanChip = -1;

LessonSpanChoice lessonSpanChoice(const LessonSpanOptions& options, std::optional<int> length,
                                  std::optional<int> ownLength, const QString& className);
// The reason line for a blocked option, with the options' start period.
QString spanBlockReason(const SpanBlock& block, int startPeriod, const QString& className);

}  // namespace sorvantik
