/*
 * Passes the week's day columns to the view as keyed rows of role values. setRows keeps the typed
 * list for rows() and flattens each column, its look included, into one value list under the
 * weekday number.
 */
#include "app/features/timetable/presentation/week_grid/day_columns_model.h"

#include "app/features/timetable/presentation/timetable_qml_values.h"

#include <QVariantList>

namespace sorvantik {

DayColumnsModel::DayColumnsModel(QObject* parent)
    : KeyedListModel({"weekday", "shortName", "dateLabel", "date", "isToday", "showNowLine", "entries", "blocked",
                      "holiday", "label", "shortLabel", "tint", "accent"},
                     parent)
{
}

void DayColumnsModel::setRows(const QList<DayColumnRow>& rows)
{
    m_rows = rows;
    QList<Row> keyed;
    keyed.reserve(rows.size());
    for (const DayColumnRow& row : rows) {
        QVariantList entries;
        for (const UntisDayEntry& entry : row.entries) {
            entries.append(QVariant::fromValue(entry));
        }
        // The values stand in the order of the role names given to the constructor; a role added
        // or moved there has to be moved here too.
        keyed.append(Row{QString::number(row.weekday),
                         {row.weekday, row.shortName, row.dateLabel, row.date, row.isToday, row.showNowLine, entries,
                          row.look.blocked, row.look.holiday, row.look.label, row.look.shortLabel, row.look.tint,
                          row.look.accent}});
    }
    setKeyedRows(std::move(keyed));
}

}  // namespace sorvantik
