/*
 * Passes a day's empty-period cells to the view as rows keyed by period, so a changed position or
 * free state stays with the same key.
 */
#include "app/features/timetable/presentation/week_grid/slot_rows_model.h"

namespace sorvantik {

SlotRowsModel::SlotRowsModel(QObject* parent)
    : KeyedListModel({"period", "startY", "extent", "free"}, parent)
{
}

void SlotRowsModel::setRows(const QList<SlotRow>& rows)
{
    m_rows = rows;
    QList<Row> keyed;
    keyed.reserve(rows.size());
    for (const SlotRow& row : rows) {
        keyed.append(Row{QString::number(row.period), {row.period, row.startY, row.extent, row.free}});
    }
    mergeKeyedRows(std::move(keyed));
}

}  // namespace sorvantik
