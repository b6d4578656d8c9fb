import QtQuick
import QtQuick.Controls
import Sorvantik.Account
import Sorvantik.Theme
import Sorvantik.Widgets

// "/lock": the PIN, the waiting time, the biometric way and the way out by a new sign-in.
AccountFormPage {
    id: screen
    objectName: "lockScreen"

    readonly property alias model: lock

    LockScreenModel { id: lock }

    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        glyph: lock.lockGlyph
        size: 56
        color: Theme.color.primary
    }
    Label {
        objectName: "lockTitle"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: lock.title
        textFormat: Text.PlainText
        font.pixelSize: Theme.text.titleLarge.pixelSize
        font.bold: true
        color: Theme.color.onSurface
    }
    Label {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: lock.hint
        textFormat: Text.PlainText
        color: Theme.color.onSurfaceVariant
    }
    TextField {
        id: pinField
        objectName: "lockPinField"
        width: parent.width
        placeholderText: lock.pinLabel
        Accessible.name: lock.pinLabel
        echoMode: TextInput.Password
        passwordCharacter: "•"
        inputMethodHints: Qt.ImhDigitsOnly
        validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
        enabled: lock.inputEnabled
        focus: true
        text: lock.pin
        onTextEdited: lock.pin = text
        onAccepted: lock.submit()
        Component.onCompleted: forceActiveFocus()
    }
    Label {
        objectName: "lockError"
        width: parent.width
        visible: text.length > 0
        wrapMode: Text.WordWrap
        text: lock.errorText
        textFormat: Text.PlainText
        font.bold: true
        color: Theme.color.error
    }
    Label {
        objectName: "lockCountdown"
        width: parent.width
        visible: text.length > 0
        text: lock.countdownText
        textFormat: Text.PlainText
        color: Theme.color.error
    }
    Button {
        objectName: "lockUnlock"
        width: parent.width
        highlighted: true
        enabled: lock.inputEnabled
        onClicked: lock.submit()
        contentItem: BusyLabel {
            busy: lock.busy
            Label {
                text: lock.unlockLabel
                textFormat: Text.PlainText
                color: Theme.color.onPrimary
            }
        }
    }
    Label {
        objectName: "lockRestoring"
        width: parent.width
        visible: lock.restoring
        horizontalAlignment: Text.AlignHCenter
        text: lock.restoringText
        textFormat: Text.PlainText
        color: Theme.color.onSurfaceVariant
    }
    Button {
        objectName: "lockBiometric"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: lock.biometricShown
        flat: true
        enabled: lock.inputEnabled
        text: lock.biometricLabel
        onClicked: lock.unlockWithBiometric()
    }
    Button {
        objectName: "lockForgot"
        anchors.horizontalCenter: parent.horizontalCenter
        flat: true
        enabled: lock.forgotEnabled
        text: lock.forgotLabel
        onClicked: lock.forgotPin()
    }
}
