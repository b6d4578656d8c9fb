import QtQuick
import QtQuick.Controls
import Sorvantik.Settings
import Sorvantik.Theme
import Sorvantik.Utils

// A hand-entered holiday: its name and its span.
Column {
    id: content
    objectName: "holidayAddForm"

    property DialogFrameModel dialog: null
    // A HolidayAddModel.
    property var model: null

    spacing: 12

    TextField {
        id: nameField
        objectName: "holidayAddName"
        width: content.width
        focus: true
        placeholderText: content.model.nameLabel
        text: content.model.name
        onTextEdited: content.model.name = text
    }
    Label {
        objectName: "holidayNameHint"
        width: content.width
        text: content.model.nameHint
        textFormat: Text.PlainText
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
    Button {
        id: spanButton
        objectName: "holidaySpan"
        enabled: !content.model.picking
        text: content.model.spanText
        contentItem: Row {
            spacing: 6
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: content.model.rangeGlyph
                size: 18
                color: Theme.color.primary
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: spanButton.text
                textFormat: Text.PlainText
                font: Theme.text.labelLarge
                color: Theme.color.primary
            }
        }
        onClicked: content.model.pickSpan(spanButton)
    }
}
