import QtQuick
import QtQuick.Controls
import Sorvantik.Utils
import Sorvantik.Widgets

// "Abbrechen" closes; "Verschmelzen" after it, in the error colour with the merge icon, merges and
// closes once the merge went through.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "mergeCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        },
        ResponsiveDeleteButton {
            id: merge
            objectName: "mergeConfirm"
            enabled: row.model.canMerge && DialogScope.canAct
            label: row.model.mergeLabel
            icon: row.model.mergeGlyph
            iconWithLabel: true
            onPressed: row.model.merge(merge, row.dialog)
        }
    ]
}
