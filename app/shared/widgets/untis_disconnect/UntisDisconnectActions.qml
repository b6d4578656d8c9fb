import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Abbrechen" closes and changes nothing.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "untisDisconnectCancel"
            flat: true
            text: row.model ? row.model.cancelLabel : ""
            onClicked: row.dialog.close(null)
        }
    ]
}
