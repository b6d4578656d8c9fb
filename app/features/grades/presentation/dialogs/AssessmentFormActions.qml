import QtQuick
import QtQuick.Controls
import Sorvantik.Utils
import Sorvantik.Widgets

// "Abbrechen", "Speichern" and, when editing, "Leistung löschen" apart.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "assessmentCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        },
        Button {
            objectName: "assessmentSave"
            highlighted: true
            enabled: DialogScope.canAct
            text: row.model.saveLabel
            onClicked: row.model.save(this, row.dialog)
        }
    ]
    destructive: row.model.editing ? deleteButton : null

    ResponsiveDeleteButton {
        id: deleteButton
        objectName: "assessmentDelete"
        visible: row.model.editing
        enabled: DialogScope.canAct
        label: row.model.deleteLabel
        icon: row.model.deleteGlyph
        onPressed: row.model.remove(this, row.dialog)
    }
}
