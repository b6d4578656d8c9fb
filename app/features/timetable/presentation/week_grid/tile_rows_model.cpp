/*
 * Passes a day's lesson tiles to the view as keyed rows. The key comes ready-made with each
 * TileRow and is no role itself; the values follow the constructor's role order, with the lesson
 * wrapped in a QVariant.
 */
#include "app/features/timetable/presentation/week_grid/tile_rows_model.h"

#include "app/features/timetable/presentation/timetable_qml_values.h"

namespace sorvantik {

TileRowsModel::TileRowsModel(QObject* parent)
    : KeyedListModel({"lesson", "lane", "startShare", "share", "startY", "extent", "keepsCell"}, parent)
{
}

void TileRowsModel::setRows(const QList<TileRow>& rows)
{
    m_rows = rows;
    QList<Row> keyed;
    keyed.reserve(rows.size());
    for (const TileRow& row : rows) {
        keyed.append(Row{row.key,
                         {QVariant::fromValue(row.lesson), row.lane, row.startShare, row.share, row.startY, row.extent,
                          row.keepsCell}});
    }
    mergeKeyedRows(std::move(keyed));
}

}  // namespace sorvantik
