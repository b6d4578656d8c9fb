#pragma once

#include "packages/core/time/clock_time.h"

#include <QString>

#include <optional>

namespace sorvantik {

// One editable row of the time-grid editor; either time may still be missing.
struct TimegridDraftRow
{
    std::optional<ClockTime> start;
    std::optional<ClockTime> end;

    TimegridDraftRow withStart(ClockTime time) const { return TimegridDraftRow{time, end}; }
    TimegridDraftRow withEnd(ClockTime time) const { return TimegridDraftRow{start, time}; }
    // "Row(07:30, –)"
    QString toString() const;

    friend bool operator==(const TimegridDraftRow&, const TimegridDraftRow&) = default;
};

size_t qHash(const TimegridDraftRow& row, size_t seed = 0) noexcept;

}  // namespace sorvantik
