import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Utils
import Sorvantik.Widgets

// The manual code dialog's content: the hint where the code comes from and the field for it.
ColumnLayout {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    spacing: 16

    Label {
        Layout.fillWidth: true
        text: content.model ? content.model.codeDialogText : ""
        font: Theme.text.bodyMedium
        wrapMode: Text.Wrap
    }
    TextArea {
        id: field
        objectName: "webLoginCodeField"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(implicitHeight, 3 * font.pixelSize * 1.5 + topPadding + bottomPadding)
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.WrapAnywhere
        focus: true
        onTextChanged: if (content.model) content.model.codeDraft = text
        background: Rectangle {
            radius: Theme.fieldRadius
            color: "transparent"
            border.width: field.activeFocus ? 2 : 1
            border.color: field.activeFocus ? Theme.color.primary : Theme.color.outline
        }
        Component.onCompleted: forceActiveFocus()
        FieldHint {
            objectName: "webLoginCodeHint"
            text: content.model ? content.model.codeHint : ""
        }
    }
}
