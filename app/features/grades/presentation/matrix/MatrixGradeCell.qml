import QtQuick
import QtQuick.Controls
import Sorvantik.Grades
import Sorvantik.Keyboard
import Sorvantik.Theme
import Sorvantik.Widgets

// A body cell of the grade matrix: a value (with badges for late, homework, material and a
// note), a check box, the add column's filler, or the warning of a result that could not be
// computed. A tap, Enter or Space runs the cell's action.
GridFocusCell {
    id: cell

    required property GradeMatrixTableModel table
    required property int row
    required property int column
    required property string kind
    required property string text
    required property string secondText
    required property string spoken
    required property string tone
    required property string ground
    required property bool late
    required property bool homework
    required property bool material
    required property bool note
    required property bool checked
    required property bool focusable
    required property string rowRef
    required property string colRef

    rowKey: rowRef
    colKey: colRef

    readonly property color textColor: {
        switch (cell.tone) {
        case "primary": return Theme.color.primary
        case "dim": return Theme.color.onSurfaceVariant
        case "error": return Theme.color.error
        case "excused": return Theme.event.onExcusedContainer
        default: return Theme.color.onSurface
        }
    }
    readonly property color groundColor: {
        switch (cell.ground) {
        case "surface": return Theme.color.surfaceContainer
        case "override": return Qt.alpha(Theme.status.change, 0.2)
        case "today": return Qt.alpha(Theme.color.primaryContainer, 0.3)
        case "low": return Theme.color.surfaceContainerLow
        default: return "transparent"
        }
    }

    readonly property font valueFont: Qt.font({ family: Theme.text.titleMedium.family,
                                                pixelSize: Theme.text.titleMedium.pixelSize, weight: Font.Bold })

    Accessible.role: cell.focusable ? Accessible.Button : Accessible.Cell
    Accessible.name: cell.spoken

    Rectangle {
        anchors.fill: parent
        color: cell.groundColor
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.color.outlineVariant
    }

    GridCellSurface {
        id: surface
        anchors.fill: parent
        handle: cell
        enabled: cell.focusable
        onActivated: cell.table.activateCell(cell.row, cell.column)

        Text {
            anchors.centerIn: parent
            visible: cell.kind === "value" && cell.secondText === ""
            text: cell.text
            textFormat: Text.PlainText
            font: cell.valueFont
            color: cell.textColor
        }

        // What only some cells show is built in those cells alone: a first frame builds a few
        // hundred cells, and every item in all of them counts.
        Loader {
            anchors.fill: parent
            sourceComponent: {
                if (cell.kind === "check")
                    return checkPart
                if (cell.kind === "warning")
                    return warningPart
                if (cell.kind === "value" && cell.secondText !== "")
                    return pairPart
                if (cell.late || cell.homework || cell.material || cell.note)
                    return badgesPart
                return null
            }
        }

        Component {
            id: pairPart
            Item {
                Row {
                    anchors.centerIn: parent
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: cell.text
                        textFormat: Text.PlainText
                        font: cell.valueFont
                        color: cell.textColor
                    }
                    InlineValueDivider {
                        height: 18
                        margin: 8
                        color: cell.textColor
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: cell.secondText
                        textFormat: Text.PlainText
                        font: cell.valueFont
                        color: cell.textColor
                    }
                }
            }
        }

        Component {
            id: warningPart
            Item {
                AppIcon {
                    objectName: "matrixResultWarning"
                    anchors.centerIn: parent
                    glyph: cell.table.warningGlyph
                    size: 18
                    color: Theme.color.error
                    HoverHandler { id: warningHover }
                    ToolTip.visible: warningHover.hovered
                    ToolTip.text: cell.spoken
                }
            }
        }

        Component {
            id: checkPart
            Item {
                OptimisticCheckboxCell {
                    anchors.centerIn: parent
                    checked: cell.checked
                    onToggled: surface.activate()
                }
            }
        }

        Component {
            id: badgesPart
            Item {
                MatrixBadge { visible: cell.late; text: QuickGradingBadges.late; color: Theme.event.onLateContainer; x: 4; y: 2 }
                MatrixBadge { visible: cell.homework; text: QuickGradingBadges.homework; color: Theme.event.onHomeworkContainer; x: parent.width - width - 4; y: 2 }
                MatrixBadge { visible: cell.material; text: QuickGradingBadges.material; color: Theme.event.onMaterialContainer; x: parent.width - width - 4; y: parent.height - height - 2 }
                MatrixBadge { visible: cell.note; text: QuickGradingBadges.note; color: Theme.status.success; x: 4; y: parent.height - height - 2 }
            }
        }
    }
}
