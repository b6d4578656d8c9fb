import QtQuick
import QtQuick.Controls
import Sorvantik.Grades
import Sorvantik.Theme
import Sorvantik.Utils

// The late minutes: one centred number field, its text selected whenever it gains the focus.
Item {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    // Wide enough for the title on one line and both buttons side by side.
    implicitWidth: 280
    implicitHeight: field.implicitHeight

    TextField {
        id: field
        objectName: "lateMinutesField"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 96
        horizontalAlignment: TextInput.AlignHCenter
        rightPadding: 44
        text: content.model.text
        maximumLength: content.model.maxDigits
        validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
        inputMethodHints: Qt.ImhDigitsOnly
        onTextEdited: content.model.text = text
        Component.onCompleted: forceActiveFocus()

        SelectAllFocusNode {
            field: field
        }

        Text {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: content.model.suffix
            textFormat: Text.PlainText
            font: Theme.text.bodyMedium
            color: Theme.color.onSurfaceVariant
        }
    }
}
