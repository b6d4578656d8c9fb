import QtQuick
import QtQuick.Controls
import Sorvantik.Grades
import Sorvantik.Keyboard
import Sorvantik.Theme

// A header of the pinned row: averages and checklists as plain headers, an assessment with its
// weight badge (opens its form), the add column's plus (a new assessment) and a day (quick
// grading on that day).
GridFocusCell {
    id: cell

    required property GradeMatrixTableModel table
    required property int column
    required property string kind
    required property string text
    required property string tooltip
    required property string spoken
    required property string tone
    required property string badge
    required property bool today
    required property bool focusable
    required property string rowRef
    required property string colRef

    rowKey: rowRef
    colKey: colRef

    readonly property color textColor: cell.tone === "primary" ? Theme.color.primary : Theme.color.onSurface

    Accessible.role: cell.focusable ? Accessible.Button : Accessible.ColumnHeader
    Accessible.name: cell.spoken

    // Each kind builds its own parts only: the header row is built again with the columns.
    Loader {
        anchors.fill: parent
        sourceComponent: cell.kind === "plain" || cell.kind === "day" ? plainPart : groundPart
    }

    GridCellSurface {
        anchors.fill: parent
        handle: cell
        enabled: cell.focusable
        onActivated: cell.table.activateHeader(cell.column)

        Loader {
            anchors.fill: parent
            sourceComponent: cell.kind === "assessment" ? assessmentPart : cell.kind === "add" ? addPart : null
        }
    }

    Component {
        id: plainPart
        MatrixHeaderCell {
            text: cell.text
            tooltip: cell.tooltip
            textColor: cell.textColor
            glyph: cell.today ? cell.table.todayGlyph : ""
            Accessible.ignored: true
        }
    }

    Component {
        id: groundPart
        Rectangle {
            color: Theme.color.surfaceContainerHigh
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.color.outlineVariant
            }
        }
    }

    Component {
        id: assessmentPart
        Item {
            Column {
                anchors.centerIn: parent
                width: parent.width - 8
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: cell.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Qt.font({ family: Theme.text.bodyMedium.family, pixelSize: Theme.text.bodyMedium.pixelSize,
                                    weight: Font.Bold })
                    color: Theme.color.onSurface
                    HoverHandler { id: titleHover }
                    ToolTip.visible: titleHover.hovered
                    ToolTip.text: cell.tooltip
                }
                Rectangle {
                    objectName: "matrixWeightBadge"
                    visible: cell.badge !== ""
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: badgeText.implicitWidth + 10
                    height: badgeText.implicitHeight
                    radius: 6
                    color: Qt.tint(Theme.color.surfaceContainerHigh, Qt.alpha(Theme.color.primary, 0.15))
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: cell.badge
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                        color: Theme.color.onPrimaryContainer
                    }
                }
            }
        }
    }

    Component {
        id: addPart
        Item {
            AppIcon {
                anchors.centerIn: parent
                glyph: cell.table.addGlyph
                size: 20
                color: Theme.color.primary
            }
        }
    }
}
