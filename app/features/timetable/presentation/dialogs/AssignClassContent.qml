import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Utils
import Sorvantik.Widgets
import Sorvantik.Timetable

// The assign dialog's content: the class, the length, and how often and until when it repeats.
ColumnLayout {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    spacing: 12

    Label {
        text: content.model.classLabel
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
    PlainComboBox {
        objectName: "assignClass"
        Layout.fillWidth: true
        model: content.model.classEntries
        currentIndex: content.model.classIndex
        Accessible.name: content.model.classLabel
        onActivated: (index) => content.model.chooseClass(index)
    }
    LessonSpanField {
        objectName: "assignSpan"
        Layout.fillWidth: true
        field: content.model.spanField
    }
    ChoiceChipRow {
        objectName: "assign-interval"
        Layout.fillWidth: true
        caption: content.model.intervalCaption
        items: content.model.intervalItems
        selected: content.model.interval
        onSelect: (value) => content.model.chooseInterval(value)
    }
    Label {
        visible: content.model.showEnd
        text: content.model.endLabel
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
    PlainComboBox {
        id: endBox
        objectName: "assignEnd"
        visible: content.model.showEnd
        Layout.fillWidth: true
        model: content.model.endEntries
        currentIndex: content.model.endIndex
        Accessible.name: content.model.endLabel
        onActivated: (index) => {
            content.model.chooseEnd(index)
            // The drop-down shows the model's end: a custom date shows once it has been picked.
            endBox.currentIndex = Qt.binding(() => content.model.endIndex)
        }
    }
}
