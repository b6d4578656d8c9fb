import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// The single action of a picker that stores on a tap: it closes without change.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "pickerCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        }
    ]
}
