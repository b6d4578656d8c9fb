import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Widgets

// One pupil as a card: avatar, name and the checklist chips. Swiping it to the left asks to
// delete the pupil; it springs back unless the deletion took effect. A right click or a long
// press asks too. Nothing else is offered on a tile until there is somewhere to go from it.
SwipeDelegate {
    id: tile

    // The roles of the screen's tile model.
    required property string studentId
    required property string name
    required property string initial
    required property var chips
    property var screen: null

    objectName: "student-" + studentId
    padding: 0
    implicitHeight: card.implicitHeight

    swipe.right: Rectangle {
        width: tile.width
        height: tile.height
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
    swipe.onCompleted: tile.screen.swipeDelete(tile.studentId)
    // The swipe makes its red item on the first move without an owner; the row takes it.
    Connections {
        target: tile.swipe
        function onRightItemChanged() {
            QmlOwnership.adopt(tile.swipe.rightItem, tile);
        }
    }
    onPressAndHold: tile.screen.confirmDelete(tile.studentId)

    Connections {
        target: tile.screen
        function onSwipeReturned(studentId) {
            if (studentId === tile.studentId)
                tile.swipe.close()
        }
    }

    background: null
    contentItem: Rectangle {
        id: card
        implicitHeight: content.implicitHeight + 24
        radius: 12
        color: Theme.color.surfaceContainerLow
        border.color: Theme.color.outlineVariant

        TapHandler {
            acceptedButtons: Qt.RightButton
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
                color: Theme.color.primaryContainer
                Label {
                    objectName: "studentInitial"
                    anchors.centerIn: parent
                    text: tile.initial
                    textFormat: Text.PlainText
                    color: Theme.color.onPrimaryContainer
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
                    font.bold: true
                    color: Theme.color.onSurface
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
                            contentItem: Label {
                                text: chip.modelData.label
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font: Theme.text.labelSmall
                                color: chip.modelData.ticked ? Theme.color.onPrimaryContainer : Theme.color.onSurfaceVariant
                                verticalAlignment: Text.AlignVCenter
                            }
                            background: Rectangle {
                                radius: 8
                                color: chip.modelData.ticked ? Theme.color.primaryContainer : "transparent"
                                border.color: Theme.color.outline
                            }
                            onClicked: tile.screen.toggleTick(tile.studentId, chip.modelData.id)
                        }
                    }
                }
            }
        }
    }
}
