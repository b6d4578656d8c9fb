import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Utils
import Sorvantik.Seating

// The room of the class drawn to scale inside the zoom-and-pan viewer: the room box with the
// edit-mode grid, the free-standing elements and the desks, the doors and windows over its walls,
// and a drop target for the pool's tiles. Desks and elements are dragged in edit mode; a desk
// being dragged follows the drag preview alone.
Item {
    id: canvas
    objectName: "seatingPlanCanvas"

    property alias classId: plan.classId
    // The page's reveal channel: a desk just placed is panned into view.
    property SeatRevealChannel revealChannel: null
    readonly property alias model: plan
    readonly property alias viewer: viewer

    SeatingPlanCanvasModel {
        id: plan
        roomLayer: roomLayer
        interacting: viewer.interacting
    }

    Connections {
        target: canvas.revealChannel
        function onPublished(point) { viewer.reveal(point) }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.color.shellGround
    }

    SeatingViewer {
        id: viewer
        objectName: "seatingViewer"
        anchors.fill: parent
        canvasSize: plan.canvasSize
        compact: ResponsiveHelper.isMobile
        panEnabled: plan.panEnabled
        content: frame
        onFloorTapped: plan.floorTapped()

        Item {
            id: frame
            objectName: "seatingCanvasFrame"
            width: plan.canvasSize.width
            height: plan.canvasSize.height

            Rectangle {
                id: box
                x: plan.band
                y: plan.band
                width: plan.roomWidth
                height: plan.roomHeight
                radius: 12
                color: Theme.color.surfaceContainerLow
                clip: true

                Item {
                    id: roomLayer
                    objectName: "seatingRoomLayer"
                    anchors.fill: parent
                    anchors.margins: 2

                    Item {
                        objectName: "seatingEditGrid"
                        anchors.fill: parent
                        visible: plan.editMode
                        Repeater {
                            model: plan.editMode ? Math.floor(roomLayer.width / 20) + 1 : 0
                            Rectangle {
                                required property int index
                                x: index * 20
                                width: 1
                                height: roomLayer.height
                                color: Qt.alpha(Theme.color.primary, 0.1)
                            }
                        }
                        Repeater {
                            model: plan.editMode ? Math.floor(roomLayer.height / 20) + 1 : 0
                            Rectangle {
                                required property int index
                                y: index * 20
                                width: roomLayer.width
                                height: 1
                                color: Qt.alpha(Theme.color.primary, 0.1)
                            }
                        }
                    }

                    Repeater {
                        model: plan.elements
                        ElementSlot { floorLayer: true; canvasModel: plan }
                    }

                    Repeater {
                        model: plan.desks
                        delegate: CanvasDesk { canvasModel: plan }
                    }
                }

                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.color.cardHairline
                }
            }

            Repeater {
                model: plan.elements
                ElementSlot { floorLayer: false; canvasModel: plan }
            }

            DropArea {
                objectName: "seatingDropArea"
                anchors.fill: parent
                keys: ["studentId"]
                onDropped: (drop) => {
                    plan.dropStudent(drop.source.studentId, drop.source.mapToGlobal(0, 0))
                    drop.accept()
                }
            }
        }
    }

    // A room element: in the room layer when it stands free, over the walls (canvas units) when
    // it is a door or window. Only the edit mode gives it gestures.
    component ElementSlot: DragGestureSet {
        id: slot

        property bool floorLayer: true
        property SeatingPlanCanvasModel canvasModel: null
        required property string elementId
        required property string kind
        required property bool vertical
        required property real drawnX
        required property real drawnY
        required property real drawnWidth
        required property real drawnHeight
        required property bool wallMounted
        required property bool dragged
        required property bool selected

        objectName: "canvasElement_" + kind
        visible: wallMounted !== floorLayer
        enabled: slot.canvasModel.editMode
        dragEnabled: slot.canvasModel.editMode
        x: drawnX
        y: drawnY
        width: drawnWidth
        height: drawnHeight
        onTapped: slot.canvasModel.elementTapped(slot.elementId)
        onStarted: (point) => slot.canvasModel.elementDragStarted(slot.elementId, point)
        onMoved: (point) => slot.canvasModel.elementDragMoved(point)
        onEnded: slot.canvasModel.elementDragEnded()

        RoomElementWidget {
            anchors.fill: parent
            kind: slot.kind
            vertical: slot.vertical
            editMode: slot.canvasModel.editMode
            dragged: slot.dragged
            selected: slot.selected
        }
    }
}
