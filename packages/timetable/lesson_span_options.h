#pragma once

#include "packages/core/time/clock_time.h"
#include "packages/timetable/span_block.h"

#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

// One duration offered from a start period; without a block it may be chosen.
struct LessonSpanOption
{
    int count = 1;
    std::optional<ClockTime> startTime;
    std::optional<ClockTime> endTime;
    std::optional<SpanBlock> block;

    bool isAllowed() const noexcept { return !block.has_value(); }
    // "07:30–09:10", empty unless both times are known.
    QString timeLabel() const;
    // "LessonSpanOption(2)", "LessonSpanOption(3, DayEnds(nach 8.))"
    QString toString() const;

    friend bool operator==(const LessonSpanOption&, const LessonSpanOption&) = default;
};

// The durations from one start period: the allowed ones in ascending order, then at most one
// blocked duration that tells why the next longer one is impossible.
struct LessonSpanOptions
{
    int startPeriod = 1;
    QList<LessonSpanOption> options;

    std::optional<LessonSpanOption> option(int count) const;
    bool isAllowed(int count) const;
    QList<LessonSpanOption> allowed() const;
    // 0 when no duration is allowed.
    int maxAllowed() const;
    std::optional<SpanBlock> firstBlock() const;
    // "LessonSpanOptions(7.: [LessonSpanOption(1), LessonSpanOption(2), …])"
    QString toString() const;

    friend bool operator==(const LessonSpanOptions&, const LessonSpanOptions&) = default;
};

size_t qHash(const LessonSpanOption& option, size_t seed = 0) noexcept;
size_t qHash(const LessonSpanOptions& options, size_t seed = 0) noexcept;

}  // namespace sorvantik
