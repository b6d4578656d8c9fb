import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Abbrechen" closes without adding; "Speichern" adds and closes once the write went through.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "holidayAddCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        },
        Button {
            id: save
            objectName: "holidayAddSave"
            highlighted: true
            enabled: DialogScope.canAct && row.model.canSave
            text: row.model.saveLabel
            onClicked: row.model.save(save, row.dialog)
        }
    ]
}
