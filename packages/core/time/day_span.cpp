/*
 * Keeps a range of days in order and cuts other ranges and days to it.
 */
#include "packages/core/time/day_span.h"

#include "packages/core/app_error.h"

#include <algorithm>

namespace sorvantik {

DaySpan::DaySpan(CalendarDay start, CalendarDay end)
    : m_start(start)
    , m_end(end)
{
    if (start > end) {
        throw ArgumentError(QStringLiteral("Keine Tagesspanne: ") + start.toIso() + QStringLiteral(" > ")
                            + end.toIso());
    }
}

std::optional<DaySpan> DaySpan::intersection(const DaySpan& other) const
{
    // The later start and the earlier end bound the shared days; if they cross, nothing is shared.
    const CalendarDay start = std::max(m_start, other.m_start);
    const CalendarDay end = std::min(m_end, other.m_end);
    if (start > end) {
        return std::nullopt;
    }
    return DaySpan(start, end);
}

CalendarDay DaySpan::clamp(CalendarDay day) const noexcept
{
    // std::clamp needs a lower bound not above the upper one, which the constructor ensures.
    return std::clamp(day, m_start, m_end);
}

QString DaySpan::toString() const
{
    return m_start.toIso() + QStringLiteral("..") + m_end.toIso();
}

}  // namespace sorvantik
