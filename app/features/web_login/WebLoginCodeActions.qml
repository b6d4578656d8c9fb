import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Abbrechen" closes without a code, "Verknüpfen" with the field's text.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "webLoginCodeCancel"
            flat: true
            text: row.model ? row.model.cancelLabel : ""
            onClicked: row.dialog.close(null)
        },
        Button {
            objectName: "webLoginCodeLink"
            highlighted: true
            text: row.model ? row.model.linkLabel : ""
            onClicked: row.dialog.close(row.model.codeDraft)
        }
    ]
}
