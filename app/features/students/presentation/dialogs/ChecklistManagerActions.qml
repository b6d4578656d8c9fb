import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Fertig" closes the manager.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "checklistDone"
            text: row.model.doneLabel
            onClicked: row.dialog.close(null)
        }
    ]
}
