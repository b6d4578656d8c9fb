import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// The settings dialogs' single action.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "dialogDone"
            highlighted: true
            text: row.model.doneLabel
            onClicked: row.dialog.close(null)
        }
    ]
}
