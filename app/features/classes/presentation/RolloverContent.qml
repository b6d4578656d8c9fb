import QtQuick
import QtQuick.Controls
import Sorvantik.Classes
import Sorvantik.Theme
import Sorvantik.Utils

// The rollover notice's paragraphs.
Column {
    id: content
    objectName: "rolloverContent"

    property DialogFrameModel dialog: null
    // A RolloverDialogModel.
    property var model: null

    spacing: 12

    Repeater {
        model: content.model.paragraphs
        Label {
            required property string modelData
            objectName: "rolloverParagraph"
            width: content.width
            text: modelData
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.text.bodyMedium
            color: Theme.color.onSurface
        }
    }
}
