import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Widgets

// Step 1: the default grading systems for new classes.
Column {
    id: step
    objectName: "onboardingGradingStep"

    property var wizard

    spacing: 16

    OnboardingStepHead {
        glyph: step.wizard.gradingGlyph
        heading: step.wizard.gradingHeading
        text: step.wizard.gradingText
    }
    GradingSystemDropdown {
        objectName: "onboardingExamSystem"
        width: parent.width
        purpose: "exam"
        country: step.wizard.country
        value: step.wizard.examSystem
        label: step.wizard.examLabel
        onChanged: (id) => step.wizard.examSystem = id
    }
    GradingSystemDropdown {
        objectName: "onboardingParticipationSystem"
        width: parent.width
        purpose: "participation"
        country: step.wizard.country
        value: step.wizard.participationSystem
        label: step.wizard.participationLabel
        onChanged: (id) => step.wizard.participationSystem = id
    }
    Button {
        objectName: "onboardingGradingNext"
        width: parent.width
        highlighted: true
        enabled: !step.wizard.busy
        Accessible.name: step.wizard.continueLabel
        contentItem: BusyLabel {
            busy: step.wizard.busy
            Label {
                text: step.wizard.continueLabel
                textFormat: Text.PlainText
                font: Theme.text.labelLarge
                color: Theme.color.onPrimary
            }
        }
        onClicked: step.wizard.saveGrading()
    }
}
