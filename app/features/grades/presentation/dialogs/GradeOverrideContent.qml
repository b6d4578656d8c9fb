import QtQuick
import QtQuick.Controls
import Sorvantik.Grades
import Sorvantik.Theme
import Sorvantik.Utils

// What the override replaces, and below it the grade input alone.
Column {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    spacing: 16

    Label {
        objectName: "gradeOverrideExplanation"
        width: content.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: content.model.explanation
        textFormat: Text.PlainText
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
    UniversalGradingInputWidget {
        objectName: "gradeOverrideInput"
        width: content.width
        form: content.model.form
    }
}
