import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Grades
import Sorvantik.Keyboard
import Sorvantik.Theme
import Sorvantik.Widgets

// Quick assessment grading: the grades of one assessment, pupil after pupil, forward only.
// Escape and the mouse's back button leave (the visit is saved first).
LeaveOnEscape {
    id: screen
    objectName: "quickAssessmentGradingScreen"

    readonly property alias model: grading

    onLeave: grading.leave()

    QuickAssessmentGradingScreenModel {
        id: grading
        objectName: "quickAssessmentGradingScreenModel"
    }


    Page {
        anchors.fill: parent
        background: null

        header: ToolBar {
            background: null
            height: 56

            ToolButton {
                objectName: "quickAssessmentGradingLeave"
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                contentItem: AppIcon { glyph: grading.leaveGlyph; size: 24 }
                Accessible.name: grading.leaveLabel
                onClicked: grading.leave()
            }
            Label {
                objectName: "quickAssessmentGradingTitle"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 128)
                text: grading.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.text.titleMedium
                color: Theme.color.onSurface
            }
        }

        EmptyStateWidget {
            objectName: "quickAssessmentGradingEmpty"
            anchors.fill: parent
            visible: grading.state === QuickAssessmentGradingScreenModel.Empty
            preset: EmptyStates.noStudentsAddElsewhere
            onAction: () => grading.leave()
        }

        ColumnLayout {
            id: body
            anchors.fill: parent
            visible: grading.state === QuickAssessmentGradingScreenModel.Grading
            spacing: 0

            readonly property real maxWidth: grading.wide ? 900 : 450

            onWidthChanged: grading.setBodySize(width, height)
            onHeightChanged: grading.setBodySize(width, height)
            Component.onCompleted: grading.setBodySize(width, height)

            GradingProgressBar {
                objectName: "quickAssessmentGradingProgress"
                Layout.fillWidth: true
                Layout.preferredHeight: 8
                value: grading.progressValue
            }

            GradingFlowHeader {
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                identity: grading.compact ? smallIdentity : null
                trailing: positionText
            }

            GradingVisitArea {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visitKey: grading.visitKey
                maxWidth: body.maxWidth
                visit: grading.form ? visitComponent : null
            }

            Item {
                id: bottomBar
                Layout.fillWidth: true
                Layout.preferredHeight: 72

                GradingFlowButton {
                    objectName: "quickAssessmentGradingNext"
                    anchors.verticalCenter: parent.verticalCenter
                    x: (bottomBar.width + Math.min(bottomBar.width - 32, body.maxWidth)) / 2 - width
                    enabled: !grading.running
                    highlighted: true
                    text: grading.nextLabel
                    glyph: grading.nextGlyph
                    glyphAfter: true
                    onClicked: grading.next()
                }
            }
        }
    }

    StudentIdentity {
        id: smallIdentity
        objectName: "quickAssessmentGradingSmallIdentity"
        visible: grading.compact
        compact: true
        name: grading.studentName
        hasNote: grading.hasNote
    }

    Label {
        id: positionText
        objectName: "quickAssessmentGradingPositionText"
        text: grading.positionText
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignRight
        color: Theme.color.onSurfaceVariant
    }

    // The mouse's back button leaves as Escape does; other buttons pass through to the screen.
    MouseArea {
        objectName: "quickAssessmentGradingBackButton"
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        onClicked: grading.leave()
    }

    Component {
        id: visitComponent

        Column {
            objectName: "quickAssessmentGradingVisit"

            Item {
                visible: !grading.compact
                width: 1
                height: 24
            }
            StudentIdentity {
                objectName: "quickAssessmentGradingLargeIdentity"
                visible: !grading.compact
                width: parent.width
                compact: false
                name: grading.studentName
                hasNote: grading.hasNote
            }
            Item {
                visible: !grading.compact
                width: 1
                height: 48
            }
            UniversalGradingForm {
                objectName: "quickAssessmentGradingForm"
                width: parent.width
                form: grading.form
                noteText: grading.note
                onNoteEdited: text => grading.note = text
            }
        }
    }
}
