/*
 * Turns checklists into keyed list rows that carry the icon and tooltip of their visibility
 * button.
 */
#include "app/features/students/presentation/dialogs/checklist_rows_model.h"

#include "app/core/theme/material_icon.h"

namespace sorvantik {

// The names follow the order of the Role enum and of the values built in setChecklists; keep all
// three in step.
ChecklistRowsModel::ChecklistRowsModel(QObject* parent)
    : KeyedListModel({"checklistId", "name", "hidden", "visibilityGlyph", "visibilityTooltip"}, parent)
{
}

void ChecklistRowsModel::setChecklists(const QList<ChecklistEntity>& checklists)
{
    QList<Row> rows;
    rows.reserve(checklists.size());
    for (const ChecklistEntity& checklist : checklists) {
        // The icon shows the present state, the tooltip what a press would do.
        rows.append(
            Row{checklist.id,
                {checklist.id, checklist.name, checklist.hidden,
                 iconText(checklist.hidden ? materialIcon<"visibility_off">() : materialIcon<"visibility">()),
                 checklist.hidden ? QStringLiteral("Spalte einblenden") : QStringLiteral("Spalte ausblenden")}});
    }
    setKeyedRows(std::move(rows));
}

}  // namespace sorvantik
