import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// The options apply as they change: "Fertig" only closes.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "seatingViewOptionsDone"
            highlighted: true
            text: row.model.doneLabel
            onClicked: row.dialog.close(null)
        }
    ]
}
