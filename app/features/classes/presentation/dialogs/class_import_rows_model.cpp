/*
 * Feeds the mapping dialog's list by turning its rows into keyed rows whose values follow the
 * order of the role names, label before choice.
 */
#include "app/features/classes/presentation/dialogs/class_import_rows_model.h"

namespace sorvantik {

ClassImportRowsModel::ClassImportRowsModel(QObject* parent)
    : KeyedListModel({"label", "choice"}, parent)
{
}

void ClassImportRowsModel::setRows(const QList<ClassImportRow>& rows)
{
    QList<Row> keyed;
    keyed.reserve(rows.size());
    for (const ClassImportRow& row : rows) {
        keyed.append(Row{row.key, {row.label, row.choice}});
    }
    setKeyedRows(std::move(keyed));
}

}  // namespace sorvantik
