import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Abbrechen" closes; "Passwort ändern" checks and sends. Both wait while the change runs.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "changePasswordCancel"
            flat: true
            enabled: row.model ? !row.model.busy : false
            text: row.model ? row.model.cancelLabel : ""
            onClicked: row.dialog.close(null)
        },
        Button {
            objectName: "changePasswordSubmit"
            highlighted: true
            enabled: row.model ? !row.model.busy : false
            text: row.model ? row.model.submitLabel : ""
            onClicked: row.model.submit()
        }
    ]
}
