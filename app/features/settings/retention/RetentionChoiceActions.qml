import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Abbrechen" closes without saving; "Übernehmen" stores the selection and closes once it took effect.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "retentionChoiceCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        },
        Button {
            id: apply
            objectName: "retentionChoiceApply"
            highlighted: true
            enabled: DialogScope.canAct
            text: row.model.applyLabel
            onClicked: row.model.apply(apply, row.dialog)
        }
    ]
}
