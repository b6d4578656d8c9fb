import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Utils

// The PIN fields of the lock settings' dialogs: digits only, shown as dots.
Column {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    spacing: 12

    Label {
        width: content.width
        visible: text.length > 0
        text: content.model ? content.model.hint : ""
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
    TextField {
        id: pinField
        objectName: "pinDialogPin"
        width: content.width
        placeholderText: content.model ? content.model.pinLabel : ""
        Accessible.name: placeholderText
        echoMode: TextInput.Password
        passwordCharacter: "•"
        inputMethodHints: Qt.ImhDigitsOnly
        validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
        text: content.model ? content.model.pin : ""
        onTextEdited: content.model.pin = text
        Component.onCompleted: forceActiveFocus()
    }
    TextField {
        objectName: "pinDialogRepeat"
        width: content.width
        visible: content.model ? content.model.newPin : false
        placeholderText: content.model ? content.model.repeatLabel : ""
        Accessible.name: placeholderText
        echoMode: TextInput.Password
        passwordCharacter: "•"
        inputMethodHints: Qt.ImhDigitsOnly
        validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
        text: content.model ? content.model.repeat : ""
        onTextEdited: content.model.repeat = text
    }
    Label {
        objectName: "pinDialogError"
        width: content.width
        visible: text.length > 0
        text: content.model ? content.model.errorText : ""
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: Theme.color.error
    }
}
