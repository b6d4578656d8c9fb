/*
 * Turns the pupils to pick from into keyed rows for the base model; the id is the key, and the
 * values follow the constructor's role order.
 */
#include "app/features/students/presentation/student_pick_rows_model.h"

namespace sorvantik {

StudentPickRowsModel::StudentPickRowsModel(QObject* parent)
    : KeyedListModel({"studentId", "name", "selected"}, parent)
{
}

void StudentPickRowsModel::setRows(const QList<StudentPickRow>& rows)
{
    QList<Row> keyed;
    keyed.reserve(rows.size());
    for (const StudentPickRow& row : rows) {
        keyed.append(Row{row.id, {row.id, row.name, row.selected}});
    }
    setKeyedRows(std::move(keyed));
}

}  // namespace sorvantik
