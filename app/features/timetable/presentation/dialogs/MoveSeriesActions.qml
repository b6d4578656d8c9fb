import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Abbrechen" moves nothing; "Speichern" needs a length.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "moveCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        },
        Button {
            objectName: "moveSave"
            highlighted: true
            enabled: row.model.canSave && DialogScope.canAct
            text: row.model.saveLabel
            onClicked: row.model.save(this, row.dialog)
        }
    ]
}
