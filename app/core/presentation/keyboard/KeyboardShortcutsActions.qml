import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// The reference's one action.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "keyboardShortcutsClose"
            flat: true
            text: row.model ? row.model.closeLabel : ""
            onClicked: row.dialog.close(true)
        }
    ]
}
