import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Widgets

// Step 2 where another device fetches from WebUntis.
Column {
    id: step
    objectName: "onboardingUntisNoticeStep"

    property var wizard

    spacing: 16

    OnboardingStepHead {
        glyph: step.wizard.noticeGlyph
        heading: step.wizard.noticeHeading
        text: step.wizard.noticeText
    }
    Button {
        objectName: "onboardingDone"
        width: parent.width
        highlighted: true
        enabled: !step.wizard.busy
        Accessible.name: step.wizard.doneLabel
        contentItem: BusyLabel {
            busy: step.wizard.busy
            Label {
                text: step.wizard.doneLabel
                textFormat: Text.PlainText
                font: Theme.text.labelLarge
                color: Theme.color.onPrimary
            }
        }
        onClicked: step.wizard.finishWithoutImport()
    }
}
