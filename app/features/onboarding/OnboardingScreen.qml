import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Onboarding

// "/onboarding": one step at a time in a card of at most 600 pixels, centred in a scrolling
// page; a new step fades in.
Page {
    id: screen
    objectName: "onboardingScreen"

    readonly property alias model: onboarding

    background: Rectangle { color: Theme.color.surface }

    OnboardingScreenModel {
        id: onboarding
        onStepChanged: fadeIn.restart()
    }

    Flickable {
        id: scroller
        objectName: "onboardingScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Rectangle {
            id: card
            objectName: "onboardingCard"
            width: Math.min(scroller.width - 32, 600)
            height: stepLoader.height + 48
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.height - height) / 2)
            radius: 16
            color: Theme.color.surfaceContainerLow
            border.color: Theme.color.outlineVariant

            Loader {
                id: stepLoader
                objectName: "onboardingStep"
                x: 24
                y: 24
                width: card.width - 48
                sourceComponent: {
                    switch (onboarding.step) {
                    case 0: return stateStep
                    case 1: return gradingStep
                    case 2: return onboarding.untisOnDevice ? untisStep : noticeStep
                    default: return analysisStep
                    }
                }
                NumberAnimation {
                    id: fadeIn
                    target: stepLoader
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: 400
                }
            }
        }
    }

    Component { id: stateStep; OnboardingStateStep { wizard: onboarding } }
    Component { id: gradingStep; OnboardingGradingStep { wizard: onboarding } }
    Component { id: untisStep; OnboardingUntisStep { wizard: onboarding } }
    Component { id: noticeStep; OnboardingUntisNoticeStep { wizard: onboarding } }
    Component { id: analysisStep; OnboardingAnalysisStep { wizard: onboarding } }
}
