/*
 * Passes the time column's labels to the view. The period serves only as the key, while the text
 * shown comes from the number role.
 */
#include "app/features/timetable/presentation/week_grid/time_cell_rows_model.h"

namespace sorvantik {

TimeCellRowsModel::TimeCellRowsModel(QObject* parent)
    : KeyedListModel({"number", "times", "startY", "extent"}, parent)
{
}

void TimeCellRowsModel::setRows(const QList<TimeCellRow>& rows)
{
    m_rows = rows;
    QList<Row> keyed;
    keyed.reserve(rows.size());
    for (const TimeCellRow& row : rows) {
        keyed.append(Row{QString::number(row.period), {row.number, row.times, row.startY, row.extent}});
    }
    mergeKeyedRows(std::move(keyed));
}

}  // namespace sorvantik
