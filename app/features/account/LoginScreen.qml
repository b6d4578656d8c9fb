import QtQuick
import QtQuick.Controls
import Sorvantik.Account
import Sorvantik.Theme
import Sorvantik.Widgets

// "/login": the notice why the teacher is here, e-mail and password, progress and error.
AccountFormPage {
    id: screen
    objectName: "loginScreen"

    readonly property alias model: login
    brandHead: false

    header: ToolBar {
        BrandWordmark {
            anchors.centerIn: parent
            height: 22
        }
    }

    LoginScreenModel { id: login }

    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        glyph: login.lockGlyph
        size: 48
        color: Theme.color.primary
    }
    Label {
        objectName: "loginTitle"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: login.title
        textFormat: Text.PlainText
        font: Theme.text.headlineSmall
        color: Theme.color.onSurface
    }
    Rectangle {
        objectName: "loginNotice"
        width: parent.width
        visible: login.notice.length > 0
        height: visible ? noticeText.implicitHeight + 24 : 0
        radius: Theme.fieldRadius
        color: login.noticeIsRevocation ? Theme.color.errorContainer : Theme.color.surfaceContainerHighest
        Label {
            id: noticeText
            objectName: "loginNoticeText"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 12
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            text: login.notice
            textFormat: Text.PlainText
            color: login.noticeIsRevocation ? Theme.color.onErrorContainer : Theme.color.onSurface
        }
    }
    Label {
        objectName: "loginError"
        width: parent.width
        visible: text.length > 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: login.errorText
        textFormat: Text.PlainText
        font.bold: true
        color: Theme.color.error
    }
    TextField {
        id: emailField
        objectName: "loginEmail"
        width: parent.width
        placeholderText: login.emailLabel
        Accessible.name: login.emailLabel
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        // The screen opens with the field still to fill focused, so typing starts at once.
        focus: !login.passwordFirst
        text: login.email
        onTextEdited: login.email = text
        // Enter is the keyboard's "next" here: on to the password, whatever the field makes of
        // its input.
        Keys.onReturnPressed: passwordField.forceActiveFocus(Qt.TabFocusReason)
        Keys.onEnterPressed: passwordField.forceActiveFocus(Qt.TabFocusReason)
        KeyNavigation.tab: passwordField
    }
    TextField {
        id: passwordField
        objectName: "loginPassword"
        width: parent.width
        placeholderText: login.passwordLabel
        Accessible.name: login.passwordLabel
        echoMode: TextInput.Password
        passwordCharacter: "•"
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        focus: login.passwordFirst
        readOnly: login.loading
        text: login.password
        onTextEdited: login.password = text
        onAccepted: login.submit()
    }
    Button {
        objectName: "loginSubmit"
        width: parent.width
        height: 48
        highlighted: true
        enabled: !login.loading
        onClicked: login.submit()
        contentItem: BusyLabel {
            busy: login.loading
            Label {
                text: login.submitLabel
                textFormat: Text.PlainText
                color: Theme.color.onPrimary
            }
        }
    }
    Item {
        width: parent.width
        height: 40
        Label {
            objectName: "loginProgress"
            anchors.fill: parent
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: login.progressText
            textFormat: Text.PlainText
            color: Theme.color.onSurfaceVariant
        }
    }
    Label {
        objectName: "loginCreateHint"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: login.createAccountHint
        textFormat: Text.PlainText
        color: Theme.color.onSurfaceVariant
    }
    Button {
        objectName: "loginForgot"
        anchors.horizontalCenter: parent.horizontalCenter
        flat: true
        enabled: !login.loading
        text: login.forgotLabel
        onClicked: login.forgotPassword()
    }
    Label {
        objectName: "loginBuild"
        anchors.horizontalCenter: parent.horizontalCenter
        text: login.buildLabel
        textFormat: Text.PlainText
        font: Theme.text.labelSmall
        color: Theme.color.onSurfaceVariant
    }
}
