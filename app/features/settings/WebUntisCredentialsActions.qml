import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Abbrechen" closes; "Speichern" stores and closes; "Trennen" closes and offers the disconnect.
// While "Speichern" or "Trennen" runs, both wait.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "untisCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        },
        Button {
            id: save
            objectName: "untisSave"
            highlighted: true
            enabled: DialogScope.canAct
            text: row.model.saveLabel
            onClicked: row.model.save(save, row.dialog)
        }
    ]
    destructive: DestructiveTextButton {
        id: disconnect
        objectName: "untisDisconnect"
        enabled: DialogScope.canAct
        label: row.model.disconnectLabel
        glyph: row.model.deleteGlyph
        onClicked: row.model.disconnect(disconnect, row.dialog)
    }
}
