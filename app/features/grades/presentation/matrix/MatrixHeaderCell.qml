import QtQuick
import QtQuick.Controls
import Sorvantik.Theme

// A plain header of the grade matrix: its text in bold on one line, an optional icon after it,
// on the high container colour with a bottom border.
Rectangle {
    id: headerCell

    property string text
    property string tooltip: text
    property color textColor: Theme.color.onSurface
    property string glyph: ""

    color: Theme.color.surfaceContainerHigh
    Accessible.role: Accessible.ColumnHeader
    Accessible.name: text

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.color.outlineVariant
    }

    Row {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, headerCell.width - 8)
        spacing: 4
        Label {
            objectName: "matrixHeaderText"
            width: Math.min(implicitWidth, headerCell.width - 8 - (icon.visible ? icon.width + 4 : 0))
            anchors.verticalCenter: parent.verticalCenter
            text: headerCell.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Qt.font({ family: Theme.text.titleMedium.family, pixelSize: Theme.text.titleMedium.pixelSize,
                            weight: Font.Bold })
            color: headerCell.textColor
        }
        AppIcon {
            id: icon
            visible: headerCell.glyph !== ""
            anchors.verticalCenter: parent.verticalCenter
            glyph: headerCell.glyph
            size: 16
            color: headerCell.textColor
        }
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && headerCell.tooltip !== ""
    ToolTip.text: headerCell.tooltip
}
