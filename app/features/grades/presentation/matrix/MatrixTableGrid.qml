import QtQuick
import QtQuick.Controls
import Sorvantik.Grades
import Sorvantik.Keyboard
import Sorvantik.Theme

// The grid of the grade matrix: the pinned name column (scrolled with the rows), the pinned
// header row (scrolled with the columns) and the data pane. The grid is one Tab stop; arrows
// move between cells, digits and Delete go to the keyboard layer.
Item {
    id: grid
    objectName: "matrixTableGrid"

    required property GradeMatrixTableModel table

    function clampX(x) { return Math.max(0, Math.min(x, dataPane.contentWidth - dataPane.width)) }
    function clampY(y) { return Math.max(0, Math.min(y, dataPane.contentHeight - dataPane.height)) }

    Binding {
        target: grid.table
        property: "contentX"
        value: dataPane.contentX
    }

    // After the frame, where the data pane's extent is known.
    function takeScroll() {
        const x = grid.table.takeScroll()
        if (x < 0)
            return
        Qt.callLater(() => {
            dataPane.forceLayout()
            dataPane.contentX = grid.clampX(x)
        })
    }

    Connections {
        target: grid.table
        function onLayoutChanged() { dataPane.forceLayout() }
        function onScrollTo() { grid.takeScroll() }
    }

    Component.onCompleted: takeScroll()

    MatrixKeyboardLayer {
        objectName: "matrixKeyboardLayer"
        anchors.fill: parent
        table: grid.table
        scope: focusScope

        GridFocusScope {
            id: focusScope
            objectName: "matrixFocusScope"
            anchors.fill: parent
            geometry: grid.table.geometry
            entryCell: grid.table.entryCell
            onEnsureRowVisible: (row) => {
                const y = grid.table.revealRowY(row, dataPane.contentY, dataPane.height)
                if (y >= 0)
                    dataPane.contentY = grid.clampY(y)
            }
            onEnsureColumnVisible: (col) => {
                const x = grid.table.revealColumnX(col, dataPane.contentX, dataPane.width)
                if (x >= 0)
                    dataPane.contentX = grid.clampX(x)
            }

            MatrixHeaderCell {
                objectName: "matrixCorner"
                width: grid.table.nameWidth
                height: grid.table.rowHeight
                text: grid.table.cornerLabel
            }

            TableView {
                id: namePane
                objectName: "matrixNames"
                y: grid.table.rowHeight
                width: grid.table.nameWidth
                height: parent.height - y
                clip: true
                model: grid.table.names
                syncView: dataPane
                syncDirection: Qt.Vertical
                boundsBehavior: Flickable.StopAtBounds
                columnWidthProvider: () => grid.table.nameWidth
                delegate: MatrixNameCell {
                    table: grid.table
                }
            }

            TableView {
                id: headerPane
                objectName: "matrixHeader"
                x: grid.table.nameWidth
                width: parent.width - x
                height: grid.table.rowHeight
                clip: true
                interactive: false
                model: grid.table.header
                syncView: dataPane
                syncDirection: Qt.Horizontal
                rowHeightProvider: () => grid.table.rowHeight
                Accessible.role: Accessible.Row
                delegate: MatrixColumnHeader {
                    table: grid.table
                }
            }

            TableView {
                id: dataPane
                objectName: "matrixData"
                x: grid.table.nameWidth
                y: grid.table.rowHeight
                width: parent.width - x
                height: parent.height - y
                clip: true
                model: grid.table.cells
                // The widths are known: the extent is exact, not estimated from the columns built.
                contentWidth: grid.table.totalWidth
                contentHeight: grid.table.frameHeight - grid.table.rowHeight
                boundsBehavior: Flickable.StopAtBounds
                columnWidthProvider: (column) => grid.table.columnWidth(column)
                rowHeightProvider: () => grid.table.rowHeight
                Accessible.role: Accessible.Table
                Accessible.name: grid.table.accessibleName
                ScrollBar.horizontal: ScrollBar {}
                delegate: MatrixGradeCell {
                    table: grid.table
                }

                function scrollSideways(event) {
                    const dx = grid.table.sidewaysWheel(event.angleDelta, event.pixelDelta, event.modifiers)
                    if (dx !== 0)
                        dataPane.contentX = grid.clampX(dataPane.contentX + dx)
                }
                // The wheel with Shift and a horizontal wheel or touchpad move the day columns; the
                // plain wheel stays the pane's own.
                WheelHandler {
                    objectName: "matrixShiftWheel"
                    target: null
                    orientation: Qt.Vertical
                    acceptedModifiers: Qt.ShiftModifier
                    onWheel: (event) => dataPane.scrollSideways(event)
                }
                WheelHandler {
                    objectName: "matrixSideWheel"
                    target: null
                    orientation: Qt.Horizontal
                    onWheel: (event) => dataPane.scrollSideways(event)
                }
            }

            // Columns slid under the names cast a shadow.
            Rectangle {
                objectName: "matrixEdgeShadow"
                x: grid.table.nameWidth
                width: 10
                height: parent.height
                opacity: dataPane.contentX > 0.5 ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 150 } }
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0x14 / 255) }
                    GradientStop { position: 1; color: "transparent" }
                }
            }
        }
    }
}
