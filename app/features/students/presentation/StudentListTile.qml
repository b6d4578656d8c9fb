import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Keyboard
import Sorvantik.Theme
import Sorvantik.Widgets

// One pupil as a card: avatar, name, the checklist chips and a chevron; a tap (or Enter) opens the
// pupil's detail page. Swiping it to the right opens quick
// grading for this pupil and springs back; swiping it to the left asks to delete the pupil and
// springs back unless the deletion took effect. A right click or a long press asks too, and the
// context-menu key while the tile has the keyboard focus. A pupil row that cannot be read shows as
// such, without any of these actions.
SwipeDelegate {
    id: tile

    // The roles of the screen's tile model.
    required property string studentId
    required property string name
    required property string initial
    required property var chips
    required property bool unreadable
    property var screen: null

    objectName: "student-" + studentId
    padding: 0
    implicitHeight: card.implicitHeight
    swipe.enabled: !tile.unreadable

    swipe.right: Rectangle {
        width: tile.width
        height: tile.height
        // Behind a resting card its rounded edge would show as a red fringe.
        visible: tile.swipe.position !== 0
        radius: 12
        color: Theme.color.error
        AppIcon {
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            glyph: tile.screen.deleteGlyph
            color: Theme.color.onError
        }
    }
    swipe.left: Rectangle {
        objectName: "studentGradeSwipe"
        width: tile.width
        height: tile.height
        visible: tile.swipe.position !== 0
        radius: 12
        color: Theme.color.primaryContainer
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: tile.screen.gradeOneGlyph
                color: Theme.color.onPrimaryContainer
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: tile.screen.gradeOneLabel
                color: Theme.color.onPrimaryContainer
                font: Theme.text.labelLarge
            }
        }
    }
    swipe.onCompleted: {
        if (tile.swipe.position > 0) {
            // Quick grading for this pupil; the row is never removed by it.
            tile.swipe.close()
            tile.screen.quickGradeStudent(tile.studentId)
        } else {
            tile.screen.swipeDelete(tile.studentId)
        }
    }
    // The swipe makes its items on the first move without an owner; the row takes them.
    Connections {
        target: tile.swipe
        function onRightItemChanged() {
            QmlOwnership.adopt(tile.swipe.rightItem, tile);
        }
        function onLeftItemChanged() {
            QmlOwnership.adopt(tile.swipe.leftItem, tile);
        }
    }
    onClicked: {
        if (!tile.unreadable)
            tile.screen.openStudentDetails(tile.studentId)
    }
    onPressAndHold: {
        if (!tile.unreadable)
            tile.screen.confirmDelete(tile.studentId)
    }
    // A Tab stop with its ring; the context-menu key asks as a right click does.
    focusPolicy: Qt.StrongFocus
    Keys.onPressed: event => {
        if (tile.unreadable) {
            return
        } else if (event.key === Qt.Key_Menu) {
            tile.screen.confirmDelete(tile.studentId)
            event.accepted = true
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            tile.screen.openStudentDetails(tile.studentId)
            event.accepted = true
        }
    }

    Connections {
        target: tile.screen
        function onSwipeReturned(studentId) {
            if (studentId === tile.studentId)
                tile.swipe.close()
        }
    }

    KeyboardFocusBuilder {
        id: tileFocus
        focusItem: tile
    }

    background: null
    contentItem: Rectangle {
        id: card
        objectName: "studentCard"
        implicitHeight: content.implicitHeight + 24
        radius: 12
        color: Theme.color.surfaceContainerLow
        border.color: tileFocus.ringVisible ? Theme.color.focusRing : Theme.color.outlineVariant
        border.width: tileFocus.ringVisible ? Theme.focusRingWidth : 1

        TapHandler {
            acceptedButtons: Qt.RightButton
            enabled: !tile.unreadable
            onTapped: tile.screen.confirmDelete(tile.studentId)
        }

        RowLayout {
            id: content
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 16

            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 40
                implicitHeight: 40
                radius: 20
                color: tile.unreadable ? Theme.color.errorContainer : Theme.color.primaryContainer
                Label {
                    objectName: "studentInitial"
                    anchors.centerIn: parent
                    text: tile.initial
                    textFormat: Text.PlainText
                    color: tile.unreadable ? Theme.color.onErrorContainer : Theme.color.onPrimaryContainer
                    font: Theme.text.titleMedium
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8

                Label {
                    objectName: "studentName"
                    Layout.fillWidth: true
                    text: tile.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.bold: !tile.unreadable
                    font.italic: tile.unreadable
                    color: tile.unreadable ? Theme.color.onSurfaceVariant : Theme.color.onSurface
                }

                Label {
                    objectName: "studentUnreadableHint"
                    visible: tile.unreadable
                    Layout.fillWidth: true
                    text: tile.screen ? tile.screen.unreadableHint : ""
                    wrapMode: Text.Wrap
                    font: Theme.text.bodySmall
                    color: Theme.color.onSurfaceVariant
                }

                Flow {
                    visible: tile.chips.length > 0
                    Layout.fillWidth: true
                    spacing: 8

                    Repeater {
                        model: tile.chips
                        delegate: Button {
                            id: chip
                            required property var modelData
                            objectName: "checklistChip"
                            checkable: true
                            checked: modelData.ticked
                            flat: !modelData.ticked
                            height: 32
                            width: Math.min(implicitWidth, 200)
                            KeyboardFocusBuilder {
                                id: chipFocus
                                focusItem: chip
                            }
                            contentItem: Row {
                                spacing: 4
                                AppIcon {
                                    id: tick
                                    objectName: "checklistChipTick"
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: chip.modelData.ticked
                                    glyph: tile.screen.checkGlyph
                                    size: 16
                                    color: Theme.color.onPrimaryContainer
                                }
                                Label {
                                    objectName: "checklistChipLabel"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: Math.min(implicitWidth, 200 - chip.leftPadding - chip.rightPadding
                                                                   - (tick.visible ? tick.width + 4 : 0))
                                    text: chip.modelData.label
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font: Theme.text.labelSmall
                                    color: chip.modelData.ticked ? Theme.color.onPrimaryContainer
                                                                 : Theme.color.onSurfaceVariant
                                }
                            }
                            background: Rectangle {
                                objectName: "checklistChipBackground"
                                radius: 8
                                color: chip.modelData.ticked ? Theme.color.primaryContainer : "transparent"
                                border.color: chipFocus.ringVisible ? Theme.color.focusRing : Theme.color.outline
                                border.width: chipFocus.ringVisible ? Theme.focusRingWidth : 1
                            }
                            onClicked: tile.screen.toggleTick(tile.studentId, chip.modelData.id)
                        }
                    }
                }
            }

            AppIcon {
                objectName: "studentChevron"
                visible: !tile.unreadable
                Layout.alignment: Qt.AlignVCenter
                glyph: tile.screen.chevronGlyph
                size: 24
                color: Theme.color.onSurfaceVariant
            }
        }
    }
}
