import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// A confirmation: cancel closes with false, the raised confirm button with true.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "dialogCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(false)
        },
        Button {
            objectName: "dialogConfirm"
            highlighted: true
            text: row.model.confirmLabel
            onClicked: row.dialog.close(true)
        }
    ]
}
