import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// A blocking notice: its one button is the only way out.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "dialogConfirm"
            highlighted: true
            enabled: DialogScope.canAct
            text: row.model.confirmLabel
            onClicked: row.dialog.close(true)
        }
    ]
}
