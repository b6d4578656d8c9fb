import QtQuick
import QtQuick.Controls
import Sorvantik.Account
import Sorvantik.Theme

// "/recovery-rotation": password, new words, typing them back, activation.
AccountFormPage {
    id: screen
    objectName: "recoveryRotationScreen"

    readonly property alias model: rotation
    barTitle: rotation.barTitle
    brandHead: false
    maxWidth: 568

    RecoveryRotationModel { id: rotation }

    Label {
        objectName: "rotationHeading"
        width: parent.width
        text: rotation.heading
        textFormat: Text.PlainText
        font: Theme.text.titleLarge
        color: Theme.color.onSurface
    }
    Label {
        width: parent.width
        wrapMode: Text.WordWrap
        text: rotation.text
        textFormat: Text.PlainText
        color: Theme.color.onSurface
    }
    TextField {
        id: passwordField
        objectName: "rotationPassword"
        visible: rotation.phase === "auth"
        width: parent.width
        placeholderText: rotation.passwordLabel
        Accessible.name: rotation.passwordLabel
        echoMode: TextInput.Password
        passwordCharacter: "•"
        enabled: !rotation.busy
        text: rotation.password
        onTextEdited: rotation.password = text
        onAccepted: rotation.proceed()
        focus: rotation.phase === "auth"
    }
    WordGrid {
        objectName: "rotationWords"
        visible: rotation.phase === "show"
        width: parent.width
        tiles: rotation.tiles
    }
    TextArea {
        objectName: "rotationTyped"
        visible: rotation.phase === "confirm"
        focus: rotation.phase === "confirm"
        submitAction: () => rotation.proceed()
        width: parent.width
        height: Math.min(Math.max(implicitHeight, 64), 96)
        placeholderText: rotation.typedLabel
        Accessible.name: rotation.typedLabel
        wrapMode: TextEdit.Wrap
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        enabled: !rotation.busy
        text: rotation.typed
        onTextChanged: if (text !== rotation.typed) rotation.typed = text
    }
    Label {
        objectName: "rotationError"
        width: parent.width
        visible: text.length > 0
        wrapMode: Text.WordWrap
        text: rotation.errorText
        textFormat: Text.PlainText
        color: Theme.color.error
    }
    Button {
        objectName: "rotationPrimary"
        width: parent.width
        highlighted: true
        enabled: !rotation.busy
        text: rotation.primaryLabel
        onClicked: rotation.proceed()
    }
    Button {
        objectName: "rotationShowAgain"
        visible: rotation.phase === "confirm"
        flat: true
        enabled: !rotation.busy
        text: rotation.showAgainLabel
        onClicked: rotation.showAgain()
    }
    Button {
        objectName: "rotationCancel"
        flat: true
        enabled: !rotation.busy
        text: rotation.cancelLabel
        onClicked: rotation.cancel()
    }
}
