import QtQuick
import QtQuick.Controls
import Sorvantik.Utils
import Sorvantik.Widgets

// "Abbrechen", "Fertig" and, when there is a grade, "Note löschen" apart.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "assessmentGradeCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        },
        Button {
            objectName: "assessmentGradeDone"
            highlighted: true
            enabled: DialogScope.canAct
            text: row.model.doneLabel
            onClicked: row.model.finish(this, row.dialog)
        }
    ]
    destructive: row.model.hasGrade ? deleteButton : null

    ResponsiveDeleteButton {
        id: deleteButton
        objectName: "assessmentGradeDelete"
        visible: row.model.hasGrade
        enabled: DialogScope.canAct
        label: row.model.deleteLabel
        icon: row.model.deleteGlyph
        onPressed: row.model.remove(this, row.dialog)
    }
}
