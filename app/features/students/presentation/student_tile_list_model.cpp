/*
 * Turns pupil tiles into keyed rows for QML, with each tile's chips as a list of maps, and keeps
 * the typed tiles for rows().
 */
#include "app/features/students/presentation/student_tile_list_model.h"

#include <QVariantList>
#include <QVariantMap>

namespace sorvantik {

StudentTileListModel::StudentTileListModel(QObject* parent)
    : KeyedListModel({"studentId", "name", "initial", "chips", "unreadable"}, parent)
{
}

void StudentTileListModel::setRows(QList<StudentTileRow> rows)
{
    QList<Row> keyed;
    keyed.reserve(rows.size());
    for (const StudentTileRow& row : rows) {
        QVariantList chips;
        chips.reserve(row.chips.size());
        for (const StudentTileChip& chip : row.chips) {
            chips.append(QVariantMap{{QStringLiteral("id"), chip.id},
                                     {QStringLiteral("label"), chip.label},
                                     {QStringLiteral("ticked"), chip.ticked}});
        }
        keyed.append(Row{row.id, {row.id, row.name, row.initial, chips, row.unreadable}});
    }
    // The loop above still reads rows, so the move comes after it; storing first means rows()
    // already matches when the base model takes the new rows.
    m_rows = std::move(rows);
    setKeyedRows(std::move(keyed));
}

}  // namespace sorvantik
