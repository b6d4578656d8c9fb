/*
 * Stores the position of an empty grid cell and builds its label afresh on each read; the setters
 * signal only a real change, which makes bindings read again.
 */
#include "app/features/timetable/presentation/cells/empty_slot_cell_model.h"

#include "app/features/timetable/presentation/week_grid/grid_cells.h"

namespace sorvantik {

void EmptySlotCellModel::setWeekday(int weekday)
{
    if (weekday != m_weekday) {
        m_weekday = weekday;
        Q_EMIT changed();
    }
}

void EmptySlotCellModel::setPeriod(int period)
{
    if (period != m_period) {
        m_period = period;
        Q_EMIT changed();
    }
}

QString EmptySlotCellModel::freeLabel() const
{
    return freeSlotLabel(m_weekday, m_period);
}

QString EmptySlotCellModel::blockedLabel() const
{
    return blockedSlotLabel;
}

}  // namespace sorvantik
