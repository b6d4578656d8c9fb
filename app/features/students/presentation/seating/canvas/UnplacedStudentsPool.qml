import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Keyboard
import Sorvantik.Widgets
import Sorvantik.Seating

// The band of pupils without a desk, shown in edit mode below the canvas. A tile is dragged onto
// the canvas (the drop carries `studentId`; the dragged tile's corner is the drop point minus
// `Drag.hotSpot`), or placed with a tap or Enter; "Alle platzieren" places every pupil of the band.
Rectangle {
    id: pool
    objectName: "unplacedStudentsPool"

    property alias classId: poolModel.classId
    // Called with the canvas point of a placed desk, so that the screen can show it.
    property var onReveal: null
    readonly property bool labelledPlaceAll: poolModel.labelledPlaceAll(Window.width)

    visible: poolModel.hasStudents
    implicitHeight: poolModel.hasStudents ? 130 + SafeAreaInsets.bottom : 0
    color: Theme.color.surfaceContainerHigh

    UnplacedStudentsPoolModel {
        id: poolModel
        onReveal: (x, y) => { if (typeof pool.onReveal === "function") pool.onReveal(x, y) }
    }

    Item {
        anchors { fill: parent; bottomMargin: SafeAreaInsets.bottom }

        Button {
            id: placeAllButton
            objectName: "placeAllLabelled"
            visible: pool.labelledPlaceAll
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            text: poolModel.placeAllLabel
            Accessible.name: poolModel.placeAllLabel
            contentItem: Row {
                spacing: 8
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: poolModel.placeAllIcon
                    size: 18
                    color: Theme.color.onSecondaryContainer
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: placeAllButton.text
                    textFormat: Text.PlainText
                    font: Theme.text.labelLarge
                    color: Theme.color.onSecondaryContainer
                }
            }
            background: Rectangle {
                implicitHeight: 40
                radius: 20
                color: Theme.color.secondaryContainer
            }
            onClicked: poolModel.placeAll()
        }
        ToolButton {
            id: placeAllIcon
            objectName: "placeAllIcon"
            visible: !pool.labelledPlaceAll
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            width: 40
            height: 40
            Accessible.name: poolModel.placeAllLabel
            ToolTip.visible: hovered
            ToolTip.text: poolModel.placeAllLabel
            contentItem: AppIcon {
                glyph: poolModel.placeAllIcon
                size: 22
                color: Theme.color.onSecondaryContainer
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle { radius: 20; color: Theme.color.secondaryContainer }
            onClicked: poolModel.placeAll()
        }

        ListView {
            id: list
            objectName: "poolList"
            anchors {
                left: pool.labelledPlaceAll ? placeAllButton.right : placeAllIcon.right
                leftMargin: 16
                right: parent.right
                top: parent.top
                bottom: parent.bottom
                topMargin: 16
                bottomMargin: 16
            }
            orientation: ListView.Horizontal
            spacing: 16
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            model: poolModel.tiles

            delegate: Item {
                id: slot

                required property string studentId
                required property var look
                required property string focusLabel
                required property string accessibleName

                width: 120
                height: 100
                activeFocusOnTab: true

                Accessible.role: Accessible.Button
                Accessible.name: slot.accessibleName
                Accessible.description: slot.focusLabel
                Accessible.onPressAction: poolModel.place(slot.studentId)
                Keys.onReturnPressed: poolModel.place(slot.studentId)
                Keys.onEnterPressed: poolModel.place(slot.studentId)
                Keys.onSpacePressed: poolModel.place(slot.studentId)

                KeyboardFocusBuilder { id: tileFocus; focusItem: slot }

                StudentDeskWidget {
                    id: face
                    objectName: "poolTile"
                    look: slot.look
                    opacity: drag.active ? 0.3 : 1
                    Accessible.ignored: true
                    onTapped: poolModel.place(slot.studentId)
                }
                Rectangle {
                    visible: tileFocus.ringVisible
                    anchors.fill: face
                    anchors.margins: -Theme.focusRingWidth
                    radius: 12 + Theme.focusRingWidth
                    color: "transparent"
                    border.width: Theme.focusRingWidth
                    border.color: Theme.color.focusRing
                }

                // The tile follows the pointer in the window's overlay from where it was grabbed.
                property point grab: Qt.point(0, 0)
                DragHandler {
                    id: drag
                    target: null
                    onActiveChanged: {
                        if (active) {
                            slot.grab = Qt.point(centroid.pressPosition.x - face.x, centroid.pressPosition.y - face.y)
                            ghost.place(centroid.scenePosition)
                            ghost.Drag.active = true
                        } else {
                            ghost.Drag.drop()
                            ghost.Drag.active = false
                        }
                    }
                    onCentroidChanged: if (active) ghost.place(centroid.scenePosition)
                }
                StudentDeskWidget {
                    id: ghost
                    objectName: "poolGhost"

                    readonly property string studentId: slot.studentId
                    function place(scenePoint) {
                        x = scenePoint.x - slot.grab.x
                        y = scenePoint.y - slot.grab.y
                    }

                    parent: slot.Window.window ? slot.Window.window.Overlay.overlay : slot
                    visible: drag.active
                    look: slot.look
                    Drag.dragType: Drag.Internal
                    Drag.keys: ["studentId"]
                    Drag.hotSpot: slot.grab
                    Drag.source: ghost
                }
            }
        }

        Rectangle {
            objectName: "poolLeftFade"
            visible: !list.atXBeginning
            enabled: false
            anchors { left: list.left; top: parent.top; bottom: parent.bottom }
            width: 32
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: pool.color }
                GradientStop { position: 1; color: Qt.alpha(pool.color, 0) }
            }
        }
        Rectangle {
            objectName: "poolRightFade"
            visible: !list.atXEnd
            enabled: false
            anchors { right: list.right; top: parent.top; bottom: parent.bottom }
            width: 32
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.alpha(pool.color, 0) }
                GradientStop { position: 1; color: pool.color }
            }
        }
    }
}
