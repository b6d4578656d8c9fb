import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Widgets

// Step 2 where WebUntis is fetched on this device: the four values, skip or connect.
Column {
    id: step
    objectName: "onboardingUntisStep"

    property var wizard

    spacing: 12

    OnboardingStepHead {
        glyph: step.wizard.untisGlyph
        heading: step.wizard.untisHeading
        text: step.wizard.untisText
    }
    TextField {
        objectName: "onboardingServer"
        width: parent.width
        placeholderText: step.wizard.serverLabel
        Accessible.name: step.wizard.serverLabel
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        text: step.wizard.server
        onTextChanged: if (text !== step.wizard.server) step.wizard.server = text
    }
    Label {
        width: parent.width
        wrapMode: Text.WordWrap
        text: step.wizard.serverHelp
        textFormat: Text.PlainText
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
    TextField {
        objectName: "onboardingSchool"
        width: parent.width
        placeholderText: step.wizard.schoolLabel
        Accessible.name: step.wizard.schoolLabel
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        text: step.wizard.school
        onTextChanged: if (text !== step.wizard.school) step.wizard.school = text
    }
    Label {
        width: parent.width
        wrapMode: Text.WordWrap
        text: step.wizard.schoolHelp
        textFormat: Text.PlainText
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
    TextField {
        objectName: "onboardingUsername"
        width: parent.width
        placeholderText: step.wizard.usernameLabel
        Accessible.name: step.wizard.usernameLabel
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        text: step.wizard.username
        onTextChanged: if (text !== step.wizard.username) step.wizard.username = text
    }
    TextField {
        objectName: "onboardingPassword"
        width: parent.width
        placeholderText: step.wizard.passwordLabel
        Accessible.name: step.wizard.passwordLabel
        echoMode: TextInput.Password
        passwordCharacter: "•"
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        text: step.wizard.password
        onTextChanged: if (text !== step.wizard.password) step.wizard.password = text
        onAccepted: step.wizard.connectUntis()
    }
    RowLayout {
        width: parent.width
        spacing: 12
        Button {
            objectName: "onboardingSkip"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            flat: true
            enabled: !step.wizard.busy
            text: step.wizard.skipLabel
            onClicked: step.wizard.finishWithoutImport()
        }
        Button {
            objectName: "onboardingConnect"
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            highlighted: true
            enabled: !step.wizard.busy
            Accessible.name: step.wizard.connectLabel
            contentItem: Row {
                spacing: 8
                BusyIndicator {
                    width: 20
                    height: 20
                    padding: 0
                    visible: step.wizard.busy
                    running: step.wizard.busy
                }
                AppIcon {
                    visible: !step.wizard.busy
                    glyph: step.wizard.connectGlyph
                    size: 18
                    color: Theme.color.onPrimary
                }
                Label {
                    text: step.wizard.connectLabel
                    textFormat: Text.PlainText
                    font: Theme.text.labelLarge
                    color: Theme.color.onPrimary
                }
            }
            onClicked: step.wizard.connectUntis()
        }
    }
}
