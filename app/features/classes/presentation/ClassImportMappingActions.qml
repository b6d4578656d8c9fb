import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Abbrechen" closes without linking; "Speichern" links and closes once the write went through.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "classImportCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        },
        Button {
            id: save
            objectName: "classImportSave"
            highlighted: true
            enabled: DialogScope.canAct
            text: row.model.saveLabel
            onClicked: row.model.save(save, row.dialog)
        }
    ]
}
