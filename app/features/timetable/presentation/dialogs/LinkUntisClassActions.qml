import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Abbrechen" links nothing; "Zuordnen" once a class is chosen.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "linkCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        },
        Button {
            objectName: "linkConfirm"
            highlighted: true
            enabled: row.model.canLink && DialogScope.canAct
            text: row.model.linkLabel
            onClicked: row.model.link(this, row.dialog)
        }
    ]
}
