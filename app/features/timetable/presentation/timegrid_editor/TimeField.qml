import QtQuick
import QtQuick.Controls
import Sorvantik.Theme

// A dense time field: its label floats above the text, the example shows while it is focused and
// empty, and the error line stays below it while the text reads as no time. Two of them share a
// row equally.
Item {
    id: field

    property alias text: input.text
    property alias placeholderText: input.placeholderText
    property string hint
    property string error
    signal textEdited()

    implicitWidth: 120
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: field.width
        spacing: 2

        TextField {
            id: input
            objectName: field.objectName + "Input"
            width: column.width
            inputMethodHints: Qt.ImhTime | Qt.ImhNoPredictiveText
            onTextEdited: field.textEdited()
            Accessible.name: placeholderText

            Text {
                x: input.leftPadding
                y: input.topPadding
                visible: input.activeFocus && input.length === 0 && input.preeditText.length === 0
                text: field.hint
                textFormat: Text.PlainText
                font: input.font
                color: Theme.color.onSurfaceVariant
            }
        }
        Label {
            objectName: field.objectName + "Error"
            visible: field.error !== ""
            width: column.width
            text: field.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: Theme.text.bodySmall
            color: Theme.color.error
        }
    }
}
