import QtQuick
import QtQuick.Controls
import Sorvantik.Utils
import Sorvantik.Widgets

// "Abbrechen", "Speichern" and, when there is an override, "Überschreibung löschen" apart.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "gradeOverrideCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        },
        Button {
            objectName: "gradeOverrideSave"
            highlighted: true
            enabled: DialogScope.canAct
            text: row.model.saveLabel
            onClicked: row.model.save(this, row.dialog)
        }
    ]
    destructive: row.model.hasOverride ? deleteButton : null

    ResponsiveDeleteButton {
        id: deleteButton
        objectName: "gradeOverrideDelete"
        visible: row.model.hasOverride
        enabled: DialogScope.canAct
        label: row.model.deleteLabel
        icon: row.model.deleteGlyph
        onPressed: row.model.remove(this, row.dialog)
    }
}
