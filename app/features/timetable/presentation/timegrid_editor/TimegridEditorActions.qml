import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Abbrechen" writes nothing, "Speichern" only a valid grid; the reset stands apart while a grid
// of the teacher's is stored.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "timegridCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        },
        Button {
            objectName: "timegridSave"
            highlighted: true
            enabled: row.model.canSave && DialogScope.canAct
            text: row.model.saveLabel
            onClicked: row.model.save(this, row.dialog)
        }
    ]
    destructive: row.model.canReset ? resetButton : null

    DestructiveTextButton {
        id: resetButton
        objectName: "timegridReset"
        visible: row.model.canReset
        enabled: DialogScope.canAct
        label: row.model.resetLabel
        onClicked: row.model.reset(this, row.dialog)
    }
}
