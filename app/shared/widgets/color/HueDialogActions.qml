import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Abbrechen" closes without a hue, "Übernehmen" with the current one.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "hueCancel"
            flat: true
            text: row.model ? row.model.cancelLabel : ""
            onClicked: row.dialog.close(null)
        },
        Button {
            objectName: "hueApply"
            highlighted: true
            text: row.model ? row.model.applyLabel : ""
            onClicked: row.dialog.close(row.model.hue)
        }
    ]
}
