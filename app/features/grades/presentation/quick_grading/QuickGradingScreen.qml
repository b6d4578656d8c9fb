import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Grades
import Sorvantik.Keyboard
import Sorvantik.Theme
import Sorvantik.Widgets

// Quick grading: the class's pupils one after the other on one day. Escape and the mouse's back
// button leave (the visit is saved first); outside the note field the arrow keys move between
// the pupils, and so does a fast horizontal swipe over the visit.
LeaveOnEscape {
    id: screen
    objectName: "quickGradingScreen"

    readonly property alias model: grading

    onLeave: grading.leave()

    QuickGradingScreenModel {
        id: grading
        objectName: "quickGradingScreenModel"
    }


    Page {
        anchors.fill: parent
        background: null

        header: ToolBar {
            background: null
            height: 56

            ToolButton {
                objectName: "quickGradingLeave"
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                contentItem: AppIcon { glyph: grading.backGlyph; size: 24 }
                Accessible.name: grading.leaveLabel
                onClicked: grading.leave()
            }
            QuickGradingTitle {
                id: title
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 128)
                visible: grading.state === QuickGradingScreenModel.Grading
                className: grading.className
                date: grading.dateIso
                loading: grading.dateLoading
                onChooseDate: grading.chooseDate(title)
            }
        }

        EmptyStateWidget {
            objectName: "quickGradingEmpty"
            anchors.fill: parent
            visible: grading.state === QuickGradingScreenModel.Empty
            preset: EmptyStates.noStudentsAddElsewhere
            onAction: () => grading.leave()
        }

        ColumnLayout {
            id: body
            objectName: "quickGradingBody"
            anchors.fill: parent
            visible: grading.state === QuickGradingScreenModel.Grading
            spacing: 0

            readonly property real maxWidth: grading.wide ? 900 : 450

            onWidthChanged: grading.setBodySize(width, height)
            onHeightChanged: grading.setBodySize(width, height)
            Component.onCompleted: grading.setBodySize(width, height)

            GradingProgressBar {
                objectName: "quickGradingProgress"
                Layout.fillWidth: true
                Layout.preferredHeight: 8
                visible: !grading.single
                value: grading.progressValue
            }

            GradingFlowHeader {
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                visible: grading.compact || !grading.single
                identity: grading.compact ? smallIdentity : null
                trailing: grading.single ? null : progressTexts
            }

            GradingVisitArea {
                id: visitArea
                Layout.fillWidth: true
                Layout.fillHeight: true
                visitKey: grading.visitKey
                maxWidth: body.maxWidth
                blocked: grading.busy
                swipeEnabled: !grading.single
                // Nothing to show before the first visit (and never for an empty list).
                visit: grading.form ? visitComponent : null
                onSwiped: velocity => grading.swiped(velocity)
            }

            StudentNavigationShortcuts {
                id: bottomBar
                objectName: "quickGradingBottomBar"
                Layout.fillWidth: true
                Layout.preferredHeight: 72

                Row {
                    objectName: "quickGradingButtons"
                    spacing: 12
                    anchors.verticalCenter: parent.verticalCenter
                    x: (bottomBar.width + Math.min(bottomBar.width - 32, body.maxWidth)) / 2 - width

                    GradingFlowButton {
                        objectName: "quickGradingBack"
                        visible: !grading.single
                        enabled: grading.canGoBack
                        text: grading.backLabel
                        glyph: grading.backGlyph
                        tooltip: grading.backTooltip
                        onClicked: grading.previous()
                    }
                    GradingFlowButton {
                        objectName: "quickGradingNext"
                        visible: !grading.single
                        highlighted: true
                        text: grading.nextLabel
                        glyph: grading.nextGlyph
                        glyphAfter: true
                        tooltip: grading.nextTooltip
                        onClicked: grading.next()
                    }
                    GradingFlowButton {
                        objectName: "quickGradingSave"
                        visible: grading.single
                        highlighted: true
                        text: grading.saveLabel
                        glyph: grading.saveGlyph
                        onClicked: grading.leave()
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    visible: grading.busy
                    acceptedButtons: Qt.AllButtons
                    hoverEnabled: true
                }
            }
        }
    }

    // The arrow keys of the bar and of the form, unless a single pupil is shown.
    Connections {
        target: grading.single ? null : bottomBar
        function onNextStudent() { grading.next() }
        function onPreviousStudent() { grading.previous() }
    }

    StudentIdentity {
        id: smallIdentity
        objectName: "quickGradingSmallIdentity"
        visible: grading.compact
        compact: true
        name: grading.studentName
        absent: grading.absent
        homework: grading.homework
        material: grading.material
        late: grading.late
        hasNote: grading.hasNote
    }

    Item {
        id: progressTexts
        objectName: "quickGradingProgressTexts"
        visible: !grading.single
        implicitWidth: grading.compact ? Math.max(positionText.implicitWidth, recordedText.implicitWidth)
                                       : positionText.implicitWidth + 12 + recordedText.implicitWidth
        implicitHeight: grading.compact ? positionText.implicitHeight + recordedText.implicitHeight
                                        : Math.max(positionText.implicitHeight, recordedText.implicitHeight)

        Label {
            id: positionText
            objectName: "quickGradingPositionText"
            width: grading.compact ? parent.width : Math.max(0, parent.width - recordedText.width - 12)
            text: grading.positionText
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            horizontalAlignment: grading.compact ? Text.AlignRight : Text.AlignLeft
            color: Theme.color.onSurfaceVariant
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Label {
            id: recordedText
            objectName: "quickGradingRecordedText"
            x: grading.compact ? 0 : parent.width - width
            y: grading.compact ? positionText.height : 0
            width: grading.compact ? parent.width : Math.min(implicitWidth, parent.width / 2)
            text: grading.recordedText
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignRight
            color: Theme.color.onSurfaceVariant
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // The mouse's back button leaves as Escape does; other buttons pass through to the screen.
    MouseArea {
        objectName: "quickGradingBackButton"
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        onClicked: grading.leave()
    }

    Component {
        id: visitComponent

        Column {
            id: visit
            objectName: "quickGradingVisit"

            StudentIdentity {
                objectName: "quickGradingLargeIdentity"
                visible: !grading.compact
                width: parent.width
                compact: false
                name: grading.studentName
                absent: grading.absent
                homework: grading.homework
                material: grading.material
                late: grading.late
                hasNote: grading.hasNote
            }
            Item {
                visible: !grading.compact
                width: 1
                height: 32
            }
            UniversalGradingForm {
                id: gradingForm
                objectName: "quickGradingForm"
                width: parent.width
                form: grading.form
                sideBySide: grading.wide
                noteText: grading.note
                onNoteEdited: text => grading.note = text
            }

            Connections {
                target: grading.single ? null : gradingForm.navigation
                function onNextStudent() { grading.next() }
                function onPreviousStudent() { grading.previous() }
            }
        }
    }
}
