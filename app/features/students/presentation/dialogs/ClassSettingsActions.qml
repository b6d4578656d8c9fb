import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Abbrechen" closes without writing; "Speichern" asks about a system change, then writes.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "classSettingsCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        },
        Button {
            objectName: "classSettingsSave"
            highlighted: true
            enabled: DialogScope.canAct
            text: row.model.saveLabel
            onClicked: row.model.save(this, row.dialog)
        }
    ]
}
