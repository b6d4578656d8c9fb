import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Abbrechen" closes without writing; the primary button copies or moves the selection.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "transferCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        },
        Button {
            objectName: "transferConfirm"
            highlighted: true
            enabled: row.model.canConfirm && DialogScope.canAct
            text: row.model.confirmLabel
            onClicked: row.model.confirm(this, row.dialog)
        }
    ]
}
