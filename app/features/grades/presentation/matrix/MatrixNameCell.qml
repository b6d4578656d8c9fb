import QtQuick
import QtQuick.Controls
import Sorvantik.Grades
import Sorvantik.Keyboard
import Sorvantik.Theme

// A pupil's name in the pinned column: a tap, Enter or Space opens the pupil's file; a long
// press or right click asks for the edit dialog.
GridFocusCell {
    id: cell

    required property GradeMatrixTableModel table
    required property int row
    required property string name
    required property string spoken
    required property string studentId
    required property string rowRef
    required property string colRef

    rowKey: rowRef
    colKey: colRef

    Accessible.role: Accessible.Button
    Accessible.name: cell.spoken

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.color.outlineVariant
    }

    GridCellSurface {
        anchors.fill: parent
        handle: cell
        onActivated: cell.table.openStudent(cell.row)
        onLongPressed: cell.table.editStudentRequested(cell.studentId)
        onSecondaryTapped: {
            cell.activate()
            cell.table.editStudentRequested(cell.studentId)
        }

        Label {
            objectName: "matrixName"
            x: 8
            width: parent.width - 16
            anchors.verticalCenter: parent.verticalCenter
            text: cell.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Qt.font({ family: Theme.text.titleMedium.family, pixelSize: Theme.text.titleMedium.pixelSize,
                            weight: Font.Bold })
            color: Theme.color.onSurface
            HoverHandler { id: hover }
            ToolTip.visible: hover.hovered
            ToolTip.text: cell.name
        }
    }
}
