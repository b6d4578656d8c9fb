import QtQuick
import QtQuick.Controls
import Sorvantik.Classes
import Sorvantik.Theme
import Sorvantik.Utils

// What the move takes along, and the chooser of the new school year.
Column {
    id: content
    objectName: "changeYearContent"

    property DialogFrameModel dialog: null
    // A ChangeClassYearModel.
    property var model: null

    spacing: 16

    Label {
        objectName: "changeYearMessage"
        width: content.width
        text: content.model.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.text.bodyMedium
        color: Theme.color.onSurface
    }
    Column {
        width: content.width
        spacing: 4
        Label {
            text: content.model.chooserLabel
            textFormat: Text.PlainText
            font: Theme.text.labelMedium
            color: Theme.color.onSurfaceVariant
        }
        ComboBox {
            objectName: "changeYearChooser"
            width: parent.width
            model: content.model.choices
            currentIndex: content.model.chosenIndex
            displayText: currentIndex >= 0 ? currentText : ""
            onActivated: (index) => content.model.chosenIndex = index
        }
    }
}
