import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// A destructive confirmation: cancel closes with false; the destructive button, apart in its
// slot, with true.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "dialogCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(false)
        }
    ]
    destructive: DestructiveTextButton {
        objectName: "dialogConfirm"
        label: row.model.confirmLabel
        onClicked: row.dialog.close(true)
    }
}
