import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Abbrechen" closes without saving; "Speichern" saves and closes once the write went through.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "classCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        },
        Button {
            id: save
            objectName: "classSave"
            highlighted: true
            enabled: DialogScope.canAct
            text: row.model.saveLabel
            onClicked: row.model.save(save, row.dialog)
        }
    ]
}
