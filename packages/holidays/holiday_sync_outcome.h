#pragma once

#include <QString>

namespace sorvantik {

// How one holiday download ended.
enum class HolidaySyncOutcome {
    ok,
    invalidYear,
    unauthorized,
    serviceUnavailable,
    networkError,
    readonly,
    sessionEnded
};

// "ok", "invalidYear", ...
QString nameOf(HolidaySyncOutcome outcome);
// "HolidaySyncOutcome.ok"
QString toString(HolidaySyncOutcome outcome);

}  // namespace sorvantik
