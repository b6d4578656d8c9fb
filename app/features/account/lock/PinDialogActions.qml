import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Abbrechen" closes without a PIN; the confirm button closes with it once it is acceptable.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "pinDialogCancel"
            flat: true
            text: row.model ? row.model.cancelLabel : ""
            onClicked: row.dialog.close(null)
        },
        Button {
            objectName: "pinDialogConfirm"
            highlighted: true
            text: row.model ? row.model.confirmLabel : ""
            onClicked: {
                if (row.model.accept())
                    row.dialog.close(row.model.pin)
            }
        }
    ]
}
