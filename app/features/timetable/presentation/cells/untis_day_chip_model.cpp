/*
 * Holds one imported entry for a chip and signals only when a different entry arrives; the detail
 * text is built anew on each read.
 */
#include "app/features/timetable/presentation/cells/untis_day_chip_model.h"

#include "app/features/timetable/presentation/cells/untis_day_row.h"

namespace sorvantik {

void UntisDayChipModel::setEntry(const QVariant& entry)
{
    UntisDayEntry value = entry.value<UntisDayEntry>();
    if (value == m_entry) {
        return;
    }
    m_entry = std::move(value);
    Q_EMIT changed();
}

QString UntisDayChipModel::detail() const
{
    return untisDayChipDetail(m_entry);
}

}  // namespace sorvantik
