#pragma once

#include "packages/core/time/instant.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace sorvantik {

// A Retry-After header: a whole number of seconds, blanks around it allowed. None when absent,
// not a whole number (a fraction, an HTTP date), negative, or above 2,147,483 seconds (its
// milliseconds would not fit a signed 32-bit count).
std::optional<Instant::Duration> parseRetryAfter(const std::optional<QByteArray>& header);

// "0:00:30.000000" (hours, minutes, seconds, microseconds), or "ohne Wartezeit".
QString waitingTimeText(const std::optional<Instant::Duration>& waitingTime);

}  // namespace sorvantik
