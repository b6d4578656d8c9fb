import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Utils

// "Abbrechen" closes without promoting; the count button promotes while the plan is ready and
// closes once the promotion went through.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "promoteCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        },
        Button {
            id: submit
            objectName: "promoteSubmit"
            highlighted: true
            enabled: row.model.planReady && DialogScope.canAct
            text: row.model.submitLabel
            contentItem: Row {
                spacing: 8
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: row.model.submitGlyph
                    size: 18
                    color: submit.enabled ? Theme.color.onPrimary : Theme.color.onSurfaceVariant
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: submit.text
                    textFormat: Text.PlainText
                    font: submit.font
                    color: submit.enabled ? Theme.color.onPrimary : Theme.color.onSurfaceVariant
                }
            }
            onClicked: row.model.submit(submit, row.dialog)
        }
    ]
}
