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
    sessionEnded,
    // The server knows no holidays for the region (404): waiting does not help.
    unknownRegion
};

// "ok", "invalidYear", ...
QString nameOf(HolidaySyncOutcome outcome);
// "HolidaySyncOutcome.ok"
QString toString(HolidaySyncOutcome outcome);

}  // namespace sorvantik
