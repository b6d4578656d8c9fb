import QtQuick
import QtQuick.Controls
import Sorvantik.Grades
import Sorvantik.Theme
import Sorvantik.Utils

// One pupil's grade in one assessment: the grade input in the class's exam scale and the note,
// without the day toggles.
Item {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    implicitWidth: 450
    implicitHeight: form.implicitHeight

    UniversalGradingForm {
        id: form
        objectName: "assessmentGradeForm"
        width: content.width
        form: content.model.form
        noteText: content.model.note
        onNoteEdited: text => content.model.note = text
    }
}
