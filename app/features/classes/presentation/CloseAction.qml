import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// The menu's single button.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "classMenuClose"
            flat: true
            text: row.model ? row.model.closeLabel : ""
            onClicked: row.dialog.close(null)
        }
    ]
}
