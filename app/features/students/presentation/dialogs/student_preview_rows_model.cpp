/*
 * Turns the planned pupils into display rows keyed by their position, so the first row has the key
 * "0" and an edited name keeps its key.
 */
#include "app/features/students/presentation/dialogs/student_preview_rows_model.h"

#include "app/core/theme/material_icon.h"

namespace sorvantik {

StudentPreviewRowsModel::StudentPreviewRowsModel(QObject* parent)
    : KeyedListModel({"name", "duplicate", "struck", "glyph"}, parent)
{
}

void StudentPreviewRowsModel::setPlan(const QList<PlannedStudent>& students, bool includeDuplicates)
{
    QList<Row> rows;
    rows.reserve(students.size());
    for (const PlannedStudent& student : students) {
        // The values follow the order of the role names given to the constructor. Trimming removes
        // the stray space when one name is empty.
        rows.append(
            Row{QString::number(rows.size()),
                {(student.firstName + u' ' + student.lastName).trimmed(), student.isDuplicate,
                 student.isDuplicate && !includeDuplicates,
                 student.isDuplicate ? iconText(materialIcon<"info">()) : iconText(materialIcon<"check_circle">())}});
    }
    setKeyedRows(std::move(rows));
}

}  // namespace sorvantik
