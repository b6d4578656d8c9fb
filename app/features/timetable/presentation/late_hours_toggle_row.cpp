/*
 * Holds whether the later periods are shown and derives label and chevron from that; both notify
 * through expandedChanged, which setExpanded() emits only on a real change.
 */
#include "app/features/timetable/presentation/late_hours_toggle_row.h"

#include "app/core/theme/material_icon.h"

namespace sorvantik {

void LateHoursToggleRowModel::setExpanded(bool expanded)
{
    if (expanded != m_expanded) {
        m_expanded = expanded;
        Q_EMIT expandedChanged();
    }
}

QString LateHoursToggleRowModel::label() const
{
    return m_expanded ? QStringLiteral("Weniger anzeigen") : QStringLiteral("Spätere Stunden anzeigen");
}

QString LateHoursToggleRowModel::glyph() const
{
    return iconText(m_expanded ? materialIcon<"expand_less">() : materialIcon<"expand_more">());
}

}  // namespace sorvantik
