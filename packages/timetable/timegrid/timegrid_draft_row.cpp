/*
 * Formats an editable grid row, with a dash for a missing time, and hashes it.
 */
#include "packages/timetable/timegrid/timegrid_draft_row.h"

#include <QHashFunctions>

namespace sorvantik {

namespace {

QString timeOrDash(const std::optional<ClockTime>& time)
{
    return time ? time->toString() : QStringLiteral("–");
}

}  // namespace

QString TimegridDraftRow::toString() const
{
    return QStringLiteral("Row(") + timeOrDash(start) + QStringLiteral(", ") + timeOrDash(end) + u')';
}

size_t qHash(const TimegridDraftRow& row, size_t seed) noexcept
{
    // The -1 keeps a missing time apart from midnight, which is 0 minutes.
    return qHashMulti(seed, row.start ? row.start->minutes() : -1, row.end ? row.end->minutes() : -1);
}

}  // namespace sorvantik
