import QtQuick
import QtQuick.Controls
import Sorvantik.Utils
import Sorvantik.Widgets

// "Abbrechen", "Speichern" and, apart, the delete action.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "studentEditCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        },
        Button {
            objectName: "studentEditSave"
            highlighted: true
            enabled: DialogScope.canAct
            text: row.model.saveLabel
            onClicked: row.model.save(this, row.dialog)
        }
    ]
    destructive: ResponsiveDeleteButton {
        objectName: "studentEditDelete"
        enabled: DialogScope.canAct
        label: row.model.deleteLabel
        icon: row.model.deleteGlyph
        onPressed: row.model.remove(this, row.dialog)
    }
}
