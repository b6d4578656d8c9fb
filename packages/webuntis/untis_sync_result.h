#pragma once

#include "packages/core/time/instant.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"
#include "packages/webuntis/untis_import_finding.h"
#include "packages/webuntis/untis_rejection.h"

#include <QList>

#include <exception>
#include <optional>
#include <variant>

namespace sorvantik {

// The teacher's session ended before or during the work; nothing more was stored.
struct UntisSessionEnded
{
};
// The account is read-only: no WebUntis call was made, or storing was refused.
struct UntisReadonly
{
};
// No complete WebUntis credentials are stored.
struct UntisNotConfigured
{
};
// Nothing was due; the marker time of the containing week, when it has one.
struct UntisFresh
{
    std::optional<Instant> syncedAt;
};
// WebUntis returned no time-grid units; no lessons were fetched.
struct UntisNoTimegrid
{
};
// Lessons (or the time grid) were fetched and stored.
struct UntisFetched
{
    QList<UntisImportFinding> findings;
    // The school's time grid as a grid fetch got it (stored only while WebUntis owns the grid); empty
    // after a week synchronisation.
    TimegridUnitList timegrid;
};
// Failed without a WebUntis refusal code.
struct UntisFailed
{
    std::exception_ptr error;
};
// WebUntis refused with a code.
struct UntisRejected
{
    UntisRejection rejection;
};

using UntisSyncResult = std::variant<UntisSessionEnded, UntisReadonly, UntisNotConfigured, UntisFresh, UntisNoTimegrid,
                                     UntisFetched, UntisFailed, UntisRejected>;

}  // namespace sorvantik
