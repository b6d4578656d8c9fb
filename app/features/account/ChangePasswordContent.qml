import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Utils

// The password change: the current password, the new one twice, the error and the progress.
Column {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    spacing: 12

    Component.onCompleted: if (model) model.attach(dialog)

    component PasswordField: TextField {
        property bool busy: false
        width: parent ? parent.width : 0
        echoMode: TextInput.Password
        passwordCharacter: "•"
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        enabled: !busy
        Accessible.name: placeholderText
    }

    Label {
        width: content.width
        wrapMode: Text.WordWrap
        text: content.model ? content.model.intro : ""
        textFormat: Text.PlainText
        color: Theme.color.onSurface
    }
    PasswordField {
        busy: content.model ? content.model.busy : true
        objectName: "changePasswordCurrent"
        placeholderText: content.model ? content.model.currentLabel : ""
        text: content.model ? content.model.current : ""
        onTextEdited: content.model.current = text
        Component.onCompleted: forceActiveFocus()
    }
    PasswordField {
        busy: content.model ? content.model.busy : true
        objectName: "changePasswordNext"
        placeholderText: content.model ? content.model.nextLabel : ""
        text: content.model ? content.model.next : ""
        onTextEdited: content.model.next = text
    }
    PasswordField {
        busy: content.model ? content.model.busy : true
        objectName: "changePasswordRepeat"
        placeholderText: content.model ? content.model.repeatLabel : ""
        text: content.model ? content.model.repeat : ""
        onTextEdited: content.model.repeat = text
    }
    Label {
        objectName: "changePasswordError"
        width: content.width
        visible: text.length > 0
        wrapMode: Text.WordWrap
        text: content.model ? content.model.errorText : ""
        textFormat: Text.PlainText
        font.bold: true
        color: Theme.color.error
    }
    BusyIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: content.model ? content.model.busy : false
        running: visible
    }
    Label {
        objectName: "changePasswordProgress"
        width: content.width
        visible: content.model ? content.model.busy && text.length > 0 : false
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: content.model ? content.model.progressText : ""
        textFormat: Text.PlainText
        color: Theme.color.onSurfaceVariant
    }
}
