#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/clock_span.h"

#include <QString>

#include <optional>

namespace sorvantik {

// An imported entry whose clock times fit no slot of the time grid: the day row lists it by its times.
struct UntisDayEntry
{
    CalendarDay date = CalendarDay::fromEpochDays(0);
    ClockSpan timeSpan{ClockTime::fromMinutes(0), ClockTime::fromMinutes(1)};
    QString className;
    QString subject;
    std::optional<QString> roomName;
    std::optional<QString> substText;
    std::optional<QString> infoText;
    bool isCancelled = false;
    std::optional<QString> lsType;

    QString displayClassName() const;
    QString displaySubjectName() const;
    // "13:45–15:15 · 7b · Physik": the times, the class line when there is one, the subject line.
    QString label() const;
    // "UntisDayEntry(2024-01-10 13:45–15:15 · 7b · Physik)"
    QString toString() const;

    friend bool operator==(const UntisDayEntry&, const UntisDayEntry&) = default;
};

size_t qHash(const UntisDayEntry& entry, size_t seed = 0);

}  // namespace sorvantik
