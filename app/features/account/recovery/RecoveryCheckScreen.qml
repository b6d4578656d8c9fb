import QtQuick
import QtQuick.Controls
import Sorvantik.Account
import Sorvantik.Theme

// "/recovery-check": the one-time check of the twelve words.
AccountFormPage {
    id: screen
    objectName: "recoveryCheckScreen"

    readonly property alias model: check
    barTitle: check.barTitle
    brandHead: false
    maxWidth: 568

    RecoveryCheckModel { id: check }

    Label {
        width: parent.width
        text: check.heading
        textFormat: Text.PlainText
        font: Theme.text.titleLarge
        color: Theme.color.onSurface
    }
    Label {
        objectName: "recoveryCheckText"
        width: parent.width
        wrapMode: Text.WordWrap
        text: check.text
        textFormat: Text.PlainText
        color: Theme.color.onSurface
    }
    TextArea {
        objectName: "recoveryCheckWords"
        focus: true
        submitAction: () => check.check()
        width: parent.width
        height: Math.min(Math.max(implicitHeight, 64), 96)
        placeholderText: check.wordsLabel
        Accessible.name: check.wordsLabel
        wrapMode: TextEdit.Wrap
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        enabled: !check.busy
        text: check.words
        onTextChanged: if (text !== check.words) check.words = text
    }
    Label {
        objectName: "recoveryCheckError"
        width: parent.width
        visible: text.length > 0
        wrapMode: Text.WordWrap
        text: check.errorText
        textFormat: Text.PlainText
        color: Theme.color.error
    }
    Button {
        objectName: "recoveryCheckSubmit"
        width: parent.width
        highlighted: true
        enabled: !check.busy
        text: check.checkLabel
        onClicked: check.check()
    }
    Button {
        objectName: "recoveryCheckLost"
        flat: true
        enabled: !check.busy
        text: check.lostLabel
        onClicked: check.toggleHelp()
    }
    Column {
        objectName: "recoveryCheckHelp"
        visible: check.helpShown
        width: parent.width
        spacing: 8
        Label {
            width: parent.width
            wrapMode: Text.WordWrap
            text: check.helpText
            textFormat: Text.PlainText
            color: Theme.color.onSurfaceVariant
        }
        Button {
            objectName: "recoveryCheckManage"
            flat: true
            icon.name: "open_in_new"
            text: check.manageLabel
            onClicked: check.openAccountPage()
        }
    }
    Rectangle {
        width: parent.width
        height: 1
        color: Theme.color.outlineVariant
    }
    Button {
        objectName: "recoveryCheckLogout"
        flat: true
        enabled: !check.busy
        text: check.logoutLabel
        onClicked: check.logout()
    }
}
