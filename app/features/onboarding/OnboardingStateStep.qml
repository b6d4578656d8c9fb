import QtQuick
import QtQuick.Controls
import Sorvantik.Theme

// Step 0: country and region.
Column {
    id: step
    objectName: "onboardingStateStep"

    property var wizard

    spacing: 16

    OnboardingStepHead {
        glyph: step.wizard.welcomeGlyph
        heading: step.wizard.welcomeHeading
        text: step.wizard.welcomeText
    }
    Label {
        text: step.wizard.countryLabel
        textFormat: Text.PlainText
        font: Theme.text.labelLarge
        color: Theme.color.onSurfaceVariant
    }
    ComboBox {
        objectName: "onboardingCountry"
        width: parent.width
        model: step.wizard.countryNames
        currentIndex: step.wizard.countryIndex
        displayText: currentIndex >= 0 ? currentText : step.wizard.countryHint
        Accessible.name: step.wizard.countryLabel
        onActivated: (index) => step.wizard.chooseCountry(index)
    }
    Label {
        text: step.wizard.regionLabel
        textFormat: Text.PlainText
        font: Theme.text.labelLarge
        color: Theme.color.onSurfaceVariant
    }
    ComboBox {
        objectName: "onboardingRegion"
        width: parent.width
        model: step.wizard.regionNames
        currentIndex: step.wizard.regionIndex
        displayText: currentIndex >= 0 ? currentText : step.wizard.regionHint
        Accessible.name: step.wizard.regionLabel
        onActivated: (index) => step.wizard.chooseRegion(index)
    }
    Button {
        objectName: "onboardingStateNext"
        width: parent.width
        highlighted: true
        enabled: step.wizard.canLeaveRegionStep
        text: step.wizard.continueLabel
        onClicked: step.wizard.leaveRegionStep()
    }
}
