import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// One button that closes the dialog without doing anything.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "dialogClose"
            flat: true
            text: row.model.closeLabel
            onClicked: row.dialog.close(null)
        }
    ]
}
