#pragma once

#include "packages/core/time/instant.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace sorvantik {

// "YYYY-MM-DDTHH:MM:SS.ffffffZ_CCCC_clientid": the UTC time with six fraction digits, the counter
// with at least four digits, and the writing device.
QString formatHlc(Instant instant, int64_t counter, const QString& clientId);

// A clock text read back. Clocks order by time, then counter, then node as text; anything missing
// or unreadable is the epoch clock, which loses against every real clock.
struct ParsedHlc
{
    Instant time;
    int64_t counter = 0;
    QString node;

    static ParsedHlc epoch() { return {}; }
    // Never fails: a bare ISO time is that time with counter 0 and no node, anything else that
    // does not read is the epoch.
    static ParsedHlc parse(const std::optional<QString>& text);

    // Negative, 0 or positive.
    int compareTo(const ParsedHlc& other) const;

    friend bool operator==(const ParsedHlc&, const ParsedHlc&) = default;
};

// The newest of the clock texts, the first one on a tie; none for an empty list.
std::optional<QString> newestClock(const QList<QString>& texts);

}  // namespace sorvantik
