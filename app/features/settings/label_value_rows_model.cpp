/*
 * Turns label and value rows into the base list's keyed rows, giving the values in the order of
 * the role names.
 */
#include "app/features/settings/label_value_rows_model.h"

namespace sorvantik {

LabelValueRowsModel::LabelValueRowsModel(QObject* parent)
    : KeyedListModel({"label", "value"}, parent)
{
}

void LabelValueRowsModel::setRows(const QList<LabelValueRow>& rows)
{
    QList<Row> keyed;
    keyed.reserve(rows.size());
    for (const LabelValueRow& row : rows) {
        keyed.append(Row{row.key, {row.label, row.value}});
    }
    setKeyedRows(std::move(keyed));
}

}  // namespace sorvantik
