import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Keyboard
import Sorvantik.Widgets
import Sorvantik.Seating

// The edit-mode strip above the canvas: four chips that add a room element, and for the selected
// element its label, "Drehen" (teacher's desk and board) and "Entfernen". It scrolls sideways
// with edge hints when the window is narrow.
Rectangle {
    id: bar
    objectName: "furniturePaletteBar"

    property alias classId: furniture.classId

    implicitHeight: strip.implicitHeight + 8
    color: Theme.color.surfaceContainerLow

    FurniturePaletteModel { id: furniture }

    component PaletteChip: AbstractButton {
        id: chip

        property string glyph
        property string tooltip
        property color fill: Theme.color.surfaceContainerLow
        property color foreground: Theme.color.onSurface
        property color iconColor: Theme.color.onSurfaceVariant

        leftPadding: 8
        rightPadding: 12
        topPadding: 6
        bottomPadding: 6
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: Math.max(32, implicitContentHeight + topPadding + bottomPadding)

        Accessible.role: Accessible.Button
        Accessible.name: chip.text
        Accessible.description: chip.tooltip
        ToolTip.visible: hovered && chip.tooltip !== ""
        ToolTip.text: chip.tooltip
        ToolTip.delay: 500
        Keys.onReturnPressed: chip.clicked()
        Keys.onEnterPressed: chip.clicked()

        KeyboardFocusBuilder { id: chipFocus; focusItem: chip }

        contentItem: Row {
            spacing: 6
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: chip.glyph
                size: 18
                color: chip.iconColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                textFormat: Text.PlainText
                font.family: Theme.text.bodyMedium.family
                font.pixelSize: Theme.text.bodyMedium.pixelSize
                font.weight: Font.DemiBold
                color: chip.foreground
            }
        }
        background: Rectangle {
            radius: 8
            color: chip.fill
            border.width: chipFocus.ringVisible ? Theme.focusRingWidth : 1
            border.color: chipFocus.ringVisible ? Theme.color.focusRing : Theme.color.contour
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: chip.pressed ? Theme.color.focusWash : chip.hovered ? Theme.color.hoverTint : "transparent"
            }
        }
    }

    HorizontalScrollHint {
        id: strip
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
        height: implicitHeight
        implicitHeight: row.implicitHeight
        fadeColor: bar.color
        padding: 8
        contentWidth: row.implicitWidth

        Row {
            id: row
            spacing: 8

            Repeater {
                model: furniture.addChips
                PaletteChip {
                    required property var modelData
                    objectName: "addChip_" + modelData.kind
                    text: modelData.label
                    glyph: modelData.icon
                    tooltip: modelData.tooltip
                    onClicked: furniture.add(modelData.kind)
                }
            }
            Rectangle {
                objectName: "paletteDivider"
                visible: furniture.hasSelection
                anchors.verticalCenter: parent.verticalCenter
                width: 1
                height: 24
                color: Theme.color.outlineVariant
            }
            Text {
                objectName: "paletteSelectedLabel"
                visible: furniture.hasSelection
                anchors.verticalCenter: parent.verticalCenter
                text: furniture.selectedLabel
                textFormat: Text.PlainText
                font.family: Theme.text.bodyMedium.family
                font.pixelSize: Theme.text.bodyMedium.pixelSize
                font.weight: Font.Bold
                color: Theme.color.onSurface
            }
            PaletteChip {
                objectName: "paletteRotate"
                visible: furniture.canRotate
                text: furniture.rotateLabel
                glyph: furniture.rotateIcon
                tooltip: furniture.rotateTooltip
                onClicked: furniture.rotate()
            }
            PaletteChip {
                objectName: "paletteRemove"
                visible: furniture.hasSelection
                text: furniture.removeLabel
                glyph: furniture.removeIcon
                tooltip: furniture.removeTooltip
                fill: Theme.color.errorContainer
                foreground: Theme.color.onErrorContainer
                iconColor: Theme.color.onErrorContainer
                onClicked: furniture.remove()
            }
        }
    }
}
