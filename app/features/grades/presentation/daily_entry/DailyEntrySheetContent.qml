import QtQuick
import QtQuick.Controls
import Sorvantik.Grades
import Sorvantik.Theme
import Sorvantik.Utils

// The daily entry of one student: the name, the day and class, the grading form with the day toggles, and the
// error and info lines. While a day write runs the content takes no pointer input.
Item {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    implicitWidth: 402
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: content.width
        enabled: !content.model.busy

        Label {
            objectName: "dailyEntryStudentName"
            width: parent.width
            text: content.model.studentName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Theme.text.titleLarge.family
            font.pixelSize: Theme.text.titleLarge.pixelSize
            font.weight: Font.Bold
            color: Theme.color.onSurface
        }

        Label {
            objectName: "dailyEntryDay"
            width: parent.width
            topPadding: 4
            text: content.model.dayLine
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.text.bodyMedium
            color: Theme.color.onSurfaceVariant
            HoverHandler { id: dayHover }
            ToolTip.visible: dayHover.hovered && truncated
            ToolTip.text: text
        }

        Item { width: 1; height: 24 }

        UniversalGradingForm {
            objectName: "dailyEntryForm"
            width: parent.width
            form: content.model.form
            noteText: content.model.note
            onNoteEdited: text => content.model.note = text
        }

        Item { width: 1; height: 32 }

        Label {
            objectName: "dailyEntryError"
            visible: text.length > 0
            width: parent.width
            bottomPadding: 12
            text: content.model.errorLine
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.text.bodyMedium
            color: Theme.color.error
        }
        Label {
            objectName: "dailyEntryInfo"
            visible: text.length > 0
            width: parent.width
            bottomPadding: 12
            text: content.model.infoLine
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.text.bodyMedium
            color: Theme.color.onSurfaceVariant
        }
    }
}
