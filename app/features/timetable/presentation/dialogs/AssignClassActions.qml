import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Abbrechen" assigns nothing; "Speichern" needs a length.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "assignCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        },
        Button {
            objectName: "assignSave"
            highlighted: true
            enabled: row.model.canSave && DialogScope.canAct
            text: row.model.saveLabel
            onClicked: row.model.save(this, row.dialog)
        }
    ]
}
