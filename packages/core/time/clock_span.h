#pragma once

#include "packages/core/time/clock_time.h"

#include <QString>

#include <optional>

namespace sorvantik {

// A start strictly before an end on the same day (never empty, never across midnight).
// Stored as "07:45-08:30"; shown as "07:45–08:30" with an en dash.
class ClockSpan
{
public:
    // Throws ArgumentError "Keine ClockSpan: <start>–<end> (Ende nicht nach Beginn)".
    ClockSpan(ClockTime start, ClockTime end);
    // None when either time is missing or the start is not before the end; never throws.
    static std::optional<ClockSpan> tryOf(std::optional<ClockTime> start, std::optional<ClockTime> end);
    // Throws FormatException `ClockSpan: unlesbares Inneres "<text>"`.
    static ClockSpan fromWire(const QString& text);

    ClockTime start() const noexcept { return m_start; }
    ClockTime end() const noexcept { return m_end; }
    QString toWire() const;
    QString label() const;
    QString toString() const;

    friend bool operator==(const ClockSpan&, const ClockSpan&) = default;

private:
    ClockTime m_start;
    ClockTime m_end;
};

}  // namespace sorvantik
