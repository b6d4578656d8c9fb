import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Utils

// "Abbrechen" closes without an answer; the raised create button of the chosen format closes
// with its request.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "exportCancel"
            flat: true
            text: row.model ? row.model.cancelLabel : ""
            onClicked: row.dialog.close(null)
        },
        Button {
            id: create
            objectName: "exportCreate"
            highlighted: true
            text: row.model ? row.model.createLabel : ""
            contentItem: Row {
                spacing: 8
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: row.model ? row.model.createIcon : ""
                    size: 18
                    color: Theme.color.onPrimary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: create.text
                    textFormat: Text.PlainText
                    font: create.font
                    color: Theme.color.onPrimary
                }
            }
            onClicked: row.dialog.close(row.model.request())
        }
    ]
}
