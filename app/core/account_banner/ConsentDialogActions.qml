import QtQuick
import QtQuick.Controls
import Sorvantik.Utils
import Sorvantik.Widgets

// "Später" closes without an answer; the confirm button sends it.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "consentLater"
            flat: true
            enabled: row.model ? !row.model.busy : false
            text: row.model ? row.model.laterLabel : ""
            onClicked: row.dialog.close(null)
        },
        Button {
            objectName: "consentConfirm"
            enabled: row.model ? row.model.canConfirm : false
            Accessible.description: row.model ? row.model.confirmHint : ""
            text: row.model ? row.model.confirmLabel : ""
            contentItem: BusyLabel {
                busy: row.model ? row.model.busy : false
                Label {
                    text: row.model ? row.model.confirmLabel : ""
                    textFormat: Text.PlainText
                }
            }
            onClicked: row.model.confirm(row.dialog)
        }
    ]
}
