import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Widgets
import Sorvantik.Seating

// The placed desks of the plan as a compact grid of equal cells, with the board's label on its
// side; a tap on a cell acts as a tap on the desk. It scrolls sideways when the cells would be
// narrower than their minimum.
Item {
    id: view
    objectName: "seatingGridView"

    property alias classId: grid.classId

    SeatingGridViewModel {
        id: grid
        availableWidth: view.width
        availableHeight: view.height
        textScale: Theme.fontFactor
    }

    EmptyStateWidget {
        objectName: "seatingGridEmpty"
        visible: grid.empty
        anchors.fill: parent
        title: grid.emptyTitle
        message: grid.emptyMessage
        icon: grid.emptyIcon
    }

    component BoardLabel: Rectangle {
        id: board

        property bool side: false
        property string label

        radius: 4
        color: Theme.color.surfaceContainerHighest
        Text {
            objectName: "seatingGridBoardLabel"
            anchors.centerIn: parent
            rotation: board.side ? 270 : 0
            text: board.label
            textFormat: Text.PlainText
            font.family: Theme.text.labelSmall.family
            font.pixelSize: Theme.text.labelSmall.pixelSize
            font.weight: Theme.text.labelSmall.weight
            font.letterSpacing: 2
            color: Theme.color.onSurfaceVariant
        }
    }

    Flickable {
        id: scroller
        visible: !grid.empty
        anchors.fill: parent
        contentWidth: width
        contentHeight: frame.height + 24
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Item {
            id: frame
            x: 12
            y: 12
            width: scroller.width - 24
            height: Math.max(block.height, scroller.height - 24)

            HorizontalScrollHint {
                id: strip
                objectName: "seatingGridScroll"
                width: parent.width
                height: block.height
                anchors.verticalCenter: parent.verticalCenter
                contentWidth: grid.contentWidth
                fadeColor: Theme.color.surface
                flickable.interactive: !grid.fitsWidth

                Column {
                    id: block
                    x: Math.max(0, (strip.width - width) / 2)
                    width: grid.contentWidth
                    spacing: 4

                    BoardLabel {
                        label: grid.boardLabel
                        visible: grid.boardSide === "top"
                        width: block.width
                        height: 22
                    }
                    Row {
                        spacing: 4
                        BoardLabel {
                            label: grid.boardLabel
                            visible: grid.boardSide === "left"
                            side: true
                            width: 22
                            height: grid.rowsHeight
                        }
                        Grid {
                            objectName: "seatingGridCells"
                            columns: Math.max(1, grid.columnCount)
                            spacing: 4

                            Repeater {
                                model: grid.cells
                                Item {
                                    id: slot
                                    required property string studentId
                                    required property bool occupied
                                    required property var look

                                    width: grid.cellWidth
                                    height: grid.cellHeight

                                    Rectangle {
                                        objectName: "seatGridEmptySlot"
                                        visible: !slot.occupied
                                        anchors.fill: parent
                                        radius: 8
                                        color: Theme.color.surface
                                    }
                                    SeatGridCell {
                                        id: cell
                                        objectName: "seatGridCell"
                                        visible: slot.occupied
                                        anchors.fill: parent
                                        look: slot.look
                                        dense: grid.dense
                                        topInset: grid.topInset
                                        bottomInset: grid.bottomInset
                                        onTapped: grid.tap(slot.studentId, cell)
                                    }
                                }
                            }
                        }
                        BoardLabel {
                            label: grid.boardLabel
                            visible: grid.boardSide === "right"
                            side: true
                            width: 22
                            height: grid.rowsHeight
                        }
                    }
                    BoardLabel {
                        label: grid.boardLabel
                        visible: grid.boardSide === "bottom"
                        width: block.width
                        height: 22
                    }
                }
            }
        }
    }
}
