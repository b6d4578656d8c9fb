/*
 * Gives each download outcome a fixed name, bare or with the type in front; the longer form ends
 * up in the message of HolidaySyncException.
 */
#include "packages/holidays/holiday_sync_outcome.h"

namespace sorvantik {

QString nameOf(HolidaySyncOutcome outcome)
{
    switch (outcome) {
    case HolidaySyncOutcome::ok:
        return QStringLiteral("ok");
    case HolidaySyncOutcome::invalidYear:
        return QStringLiteral("invalidYear");
    case HolidaySyncOutcome::unauthorized:
        return QStringLiteral("unauthorized");
    case HolidaySyncOutcome::serviceUnavailable:
        return QStringLiteral("serviceUnavailable");
    case HolidaySyncOutcome::networkError:
        return QStringLiteral("networkError");
    case HolidaySyncOutcome::readonly:
        return QStringLiteral("readonly");
    case HolidaySyncOutcome::unknownRegion:
        return QStringLiteral("unknownRegion");
    // Leaves the switch for the return below, which also gives the function a result for a value
    // outside the enumerators. Without a default case, compilers can warn when a new enumerator is
    // not handled.
    case HolidaySyncOutcome::sessionEnded:
        break;
    }
    return QStringLiteral("sessionEnded");
}

QString toString(HolidaySyncOutcome outcome)
{
    return QStringLiteral("HolidaySyncOutcome.") + nameOf(outcome);
}

}  // namespace sorvantik
