import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Abbrechen" answers false, "Bestätigen" true.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "webLoginConfirmCancel"
            flat: true
            text: row.model ? row.model.cancelLabel : ""
            onClicked: row.dialog.close(false)
        },
        Button {
            objectName: "webLoginConfirmAccept"
            highlighted: true
            text: row.model ? row.model.confirmLabel : ""
            onClicked: row.dialog.close(true)
        }
    ]
}
