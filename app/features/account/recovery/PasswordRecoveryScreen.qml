import QtQuick
import QtQuick.Controls
import Sorvantik.Account
import Sorvantik.Theme
import Sorvantik.Widgets

// "/forgot-password": e-mail, the twelve words and a new password twice.
AccountFormPage {
    id: screen
    objectName: "passwordRecoveryScreen"

    readonly property alias model: recovery
    barTitle: recovery.barTitle

    PasswordRecoveryModel { id: recovery }

    Keys.onEscapePressed: recovery.back()

    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        glyph: recovery.keyGlyph
        size: 48
        color: Theme.color.primary
    }
    Label {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: recovery.heading
        textFormat: Text.PlainText
        font: Theme.text.headlineSmall
        color: Theme.color.onSurface
    }
    Label {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: recovery.intro
        textFormat: Text.PlainText
        color: Theme.color.onSurfaceVariant
    }
    Label {
        objectName: "recoveryError"
        width: parent.width
        visible: text.length > 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: recovery.errorText
        textFormat: Text.PlainText
        font.bold: true
        color: Theme.color.error
    }
    TextField {
        objectName: "recoveryEmail"
        focus: true
        width: parent.width
        placeholderText: recovery.emailLabel
        Accessible.name: recovery.emailLabel
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        text: recovery.email
        onTextEdited: recovery.email = text
    }
    TextArea {
        objectName: "recoveryWords"
        width: parent.width
        height: Math.min(Math.max(implicitHeight, 64), 96)
        placeholderText: recovery.wordsLabel
        Accessible.name: recovery.wordsLabel
        wrapMode: TextEdit.Wrap
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        text: recovery.words
        onTextChanged: if (text !== recovery.words) recovery.words = text
    }
    TextField {
        objectName: "recoveryNewPassword"
        width: parent.width
        placeholderText: recovery.newPasswordLabel
        Accessible.name: recovery.newPasswordLabel
        echoMode: TextInput.Password
        passwordCharacter: "•"
        text: recovery.newPassword
        onTextEdited: recovery.newPassword = text
    }
    TextField {
        objectName: "recoveryRepeat"
        width: parent.width
        placeholderText: recovery.repeatLabel
        Accessible.name: recovery.repeatLabel
        echoMode: TextInput.Password
        passwordCharacter: "•"
        text: recovery.repeat
        onTextEdited: recovery.repeat = text
        onAccepted: recovery.submit()
    }
    Button {
        objectName: "recoverySubmit"
        width: parent.width
        height: 48
        highlighted: true
        enabled: !recovery.loading
        onClicked: recovery.submit()
        contentItem: BusyLabel {
            busy: recovery.loading
            Label {
                text: recovery.submitLabel
                textFormat: Text.PlainText
                color: Theme.color.onPrimary
            }
        }
    }
    Item {
        width: parent.width
        height: 40
        Label {
            objectName: "recoveryProgress"
            anchors.fill: parent
            visible: recovery.loading
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            text: recovery.progressText
            textFormat: Text.PlainText
            color: Theme.color.onSurfaceVariant
        }
    }
    Button {
        objectName: "recoveryBack"
        anchors.horizontalCenter: parent.horizontalCenter
        flat: true
        enabled: !recovery.loading
        text: recovery.backLabel
        onClicked: recovery.back()
    }
}
