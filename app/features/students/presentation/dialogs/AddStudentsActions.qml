import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Abbrechen" closes without writing; the confirm button writes the names.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "addStudentsCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        },
        Button {
            objectName: "addStudentsConfirm"
            highlighted: true
            enabled: row.model.canConfirm && DialogScope.canAct
            text: row.model.confirmLabel
            onClicked: row.model.confirm(this, row.dialog)
        }
    ]
}
