import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Utils
import Sorvantik.Timetable

// The link dialog's content: which course it is, the class to link it to, and what follows.
ColumnLayout {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    spacing: 12

    Label {
        objectName: "linkMessage"
        Layout.fillWidth: true
        text: content.model.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.text.bodyMedium
        color: Theme.color.onSurface
    }
    PlainComboBox {
        objectName: "linkClass"
        Layout.fillWidth: true
        model: content.model.classEntries
        currentIndex: content.model.classIndex
        displayText: currentIndex >= 0 ? currentText : content.model.selectLabel
        Accessible.name: content.model.selectLabel
        onActivated: (index) => content.model.chooseClass(index)
    }
    Label {
        Layout.fillWidth: true
        text: content.model.note
        wrapMode: Text.Wrap
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
}
