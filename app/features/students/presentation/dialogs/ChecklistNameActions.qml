import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Abbrechen" closes without writing; the confirm button writes the trimmed name.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "checklistNameCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        },
        Button {
            objectName: "checklistNameConfirm"
            highlighted: true
            enabled: DialogScope.canAct
            text: row.model.confirmLabel
            onClicked: row.model.confirm(this, row.dialog)
        }
    ]
}
