import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Abbrechen" closes; "Verschieben" (once a year is chosen) moves and closes when it went through.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "changeYearCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        },
        Button {
            id: move
            objectName: "changeYearMove"
            highlighted: true
            enabled: row.model.chosenIndex >= 0 && DialogScope.canAct
            text: row.model.moveLabel
            onClicked: row.model.move(move, row.dialog)
        }
    ]
}
