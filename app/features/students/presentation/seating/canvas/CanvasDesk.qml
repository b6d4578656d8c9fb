import QtQuick
import Sorvantik.Seating

// A placed desk on the canvas, under its gestures (drags only in edit mode). At rest it stands at
// its plan position; while it is the dragged one it follows the drag preview, and only then does
// it read the live position, so a move repaints this desk alone.
DragGestureSet {
    id: deskSlot
    objectName: "canvasDeskSlot"

    // The canvas's SeatingPlanCanvasModel.
    property var canvasModel: null
    required property string studentId
    required property real restX
    required property real restY
    required property var look
    required property var liftedLook
    required property var collidingLook
    readonly property bool lifted: canvasModel.preview.studentId === studentId && canvasModel.preview.live

    x: lifted ? canvasModel.preview.liveX : restX
    y: lifted ? canvasModel.preview.liveY : restY
    z: lifted ? 1 : 0
    width: 120
    height: 100
    dragEnabled: canvasModel.editMode
    onStarted: (point) => deskSlot.canvasModel.deskDragStarted(deskSlot.studentId, point)
    onMoved: (point) => deskSlot.canvasModel.deskDragMoved(point)
    onEnded: deskSlot.canvasModel.deskDragEnded()
    onTapped: deskSlot.canvasModel.deskTapped(deskSlot.studentId, desk)

    StudentDeskWidget {
        id: desk
        objectName: "canvasDesk"
        ownTaps: false
        look: !deskSlot.lifted ? deskSlot.look
              : deskSlot.canvasModel.preview.colliding ? deskSlot.collidingLook : deskSlot.liftedLook
        // Only the accessibility action taps the tile itself.
        onTapped: deskSlot.canvasModel.deskTapped(deskSlot.studentId, desk)
        onRemove: () => deskSlot.canvasModel.removeDesk(deskSlot.studentId)
    }
}
