import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Onboarding

// Step 3: the class analysis with its progress, or why there is nothing to import, or its error.
Column {
    id: step
    objectName: "onboardingAnalysisStep"

    property var wizard
    readonly property bool failed: wizard.analysisLook === OnboardingScreenModel.Error
    readonly property bool hinted: wizard.analysisLook === OnboardingScreenModel.Hint

    spacing: 16

    OnboardingStepHead {
        glyph: step.wizard.analysisGlyph
        glyphColor: step.failed ? Theme.color.error : Theme.color.primary
        heading: step.wizard.analysisHeading
    }
    ProgressBar {
        objectName: "onboardingProgress"
        width: parent.width
        visible: !step.failed && !step.hinted
        indeterminate: step.wizard.progressIndeterminate
        value: step.wizard.progressValue
    }
    Label {
        objectName: "onboardingAnalysisMessage"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: step.wizard.analysisMessage
        textFormat: Text.PlainText
        color: step.failed ? Theme.color.error : Theme.color.onSurface
    }
    Label {
        objectName: "onboardingHintDetail"
        width: parent.width
        visible: step.hinted
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: step.wizard.hintDetail
        textFormat: Text.PlainText
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
    RowLayout {
        width: parent.width
        spacing: 12
        visible: step.failed
        Button {
            objectName: "onboardingAnalysisSkip"
            Layout.fillWidth: true
            flat: true
            enabled: !step.wizard.busy
            text: step.wizard.skipLabel
            onClicked: step.wizard.finishWithoutImport()
        }
        Button {
            objectName: "onboardingAnalysisRetry"
            Layout.fillWidth: true
            highlighted: true
            enabled: !step.wizard.busy
            Accessible.name: step.wizard.retryLabel
            contentItem: Row {
                spacing: 8
                AppIcon { glyph: step.wizard.retryGlyph; size: 18; color: Theme.color.onPrimary }
                Label {
                    text: step.wizard.retryLabel
                    textFormat: Text.PlainText
                    font: Theme.text.labelLarge
                    color: Theme.color.onPrimary
                }
            }
            onClicked: step.wizard.retryAnalysis()
        }
    }
    RowLayout {
        width: parent.width
        spacing: 12
        visible: step.hinted
        Button {
            objectName: "onboardingAnalysisContinue"
            Layout.fillWidth: true
            highlighted: step.wizard.suggestedYearLabel.length === 0
            enabled: !step.wizard.busy
            text: step.wizard.continueLabel
            onClicked: step.wizard.finishWithoutImport()
        }
        Button {
            objectName: "onboardingAnalysisSuggested"
            Layout.fillWidth: true
            visible: step.wizard.suggestedYearLabel.length > 0
            highlighted: true
            enabled: !step.wizard.busy
            Accessible.name: step.wizard.suggestedYearLabel
            contentItem: Row {
                spacing: 8
                AppIcon { glyph: step.wizard.historyGlyph; size: 18; color: Theme.color.onPrimary }
                Label {
                    text: step.wizard.suggestedYearLabel
                    textFormat: Text.PlainText
                    font: Theme.text.labelLarge
                    color: Theme.color.onPrimary
                }
            }
            onClicked: step.wizard.analyseSuggestedYear()
        }
    }
}
