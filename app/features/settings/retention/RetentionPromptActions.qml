import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// Keep (or postpone), export first with the dialog left open, and the purge as the destructive
// action apart.
DialogActionsRow {
    id: row

    destructiveOwnRow: true
    actions: [
        Button {
            id: keepButton
            objectName: "retentionKeep"
            flat: true
            enabled: DialogScope.canAct
            text: row.model.keepLabel
            onClicked: row.model.keep(keepButton, row.dialog)
        },
        Button {
            id: exportButton
            objectName: "retentionExport"
            flat: true
            enabled: DialogScope.canAct
            text: row.model.exportLabel
            onClicked: row.model.exportFirst(exportButton)
        }
    ]
    destructive: DestructiveTextButton {
        objectName: "retentionDelete"
        enabled: DialogScope.canAct
        label: row.model.deleteLabel
        onClicked: row.dialog.close(true)
    }
}
