import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Keyboard
import Sorvantik.Widgets

// A wrapping row of chips, at most one selected (the one whose value equals `selected`), with an
// optional caption 4 above them. The caller keeps the value: tapping an enabled chip reports its
// value through `onSelect(value)`, also when it is selected already; a disabled chip does nothing.
// (The callback is onSelect, not onSelected: QML reserves that name for the `selected` property.)
// Chips sit 8 apart on a line and lines 4 apart; the row takes the width it is given (without one,
// its chips stand on one line).
Item {
    id: row

    property string caption
    // ChoiceChipItem values or maps {value, label, tooltip, enabled, icon}.
    property var items: []
    property var selected
    property var onSelect: null
    property real minChipWidth: 0
    readonly property alias model: rowModel

    implicitWidth: {
        let line = 0
        for (let i = 0; i < chipCells.count; ++i) {
            const cell = chipCells.itemAt(i)
            if (cell)
                line += cell.width
        }
        return Math.max(caption.visible ? caption.implicitWidth : 0, line - 8)
    }
    implicitHeight: column.implicitHeight

    ChoiceChipRowModel {
        id: rowModel
        items: row.items
        selected: row.selected
    }

    Column {
        id: column
        width: row.width
        spacing: 4

        Label {
            id: caption
            objectName: "choiceChipCaption"
            visible: row.caption !== ""
            width: row.width
            text: row.caption
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.text.bodySmall
            color: Theme.color.onSurfaceVariant
        }

        // Each chip carries the gaps after it, so a line's last chip may reach the edge.
        Item {
            width: row.width
            height: Math.max(0, chips.implicitHeight - 4)
            implicitHeight: height

            Flow {
                id: chips
                width: parent.width + 8
                spacing: 0

                Repeater {
                    id: chipCells
                    model: rowModel.chips

                    Item {
                        id: cell

                        required property var modelData
                        required property int index

                        width: chip.implicitWidth + 8
                        height: chip.implicitHeight + 4

                        AbstractButton {
                            id: chip
                            objectName: "choiceChip"

                            readonly property bool selected: rowModel.selection[cell.index] === true

                            enabled: cell.modelData.enabled
                            text: cell.modelData.label
                            leftPadding: cell.modelData.icon !== "" ? 8 : 12
                            rightPadding: 12
                            topPadding: 6
                            bottomPadding: 6
                            implicitWidth: implicitContentWidth + leftPadding + rightPadding
                            implicitHeight: Math.max(32, implicitContentHeight + topPadding + bottomPadding)

                            Accessible.role: Accessible.RadioButton
                            Accessible.name: cell.modelData.label !== "" ? cell.modelData.label : cell.modelData.tooltip
                            Accessible.checkable: true
                            Accessible.checked: chip.selected

                            ToolTip.visible: hovered && cell.modelData.tooltip !== ""
                            ToolTip.text: cell.modelData.tooltip
                            ToolTip.delay: 500

                            Keys.onReturnPressed: chip.clicked()
                            Keys.onEnterPressed: chip.clicked()
                            onClicked: {
                                if (rowModel.choosable(cell.index) && typeof row.onSelect === "function")
                                    row.onSelect(rowModel.valueAt(cell.index))
                            }

                            KeyboardFocusBuilder {
                                id: chipFocus
                                focusItem: chip
                            }

                            contentItem: Row {
                                spacing: 6
                                AppIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: cell.modelData.icon !== ""
                                    glyph: cell.modelData.icon
                                    size: 18
                                    color: chip.selected ? Theme.color.onPrimaryContainer : Theme.color.onSurfaceVariant
                                }
                                Text {
                                    objectName: "choiceChipLabel"
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: text !== ""
                                    width: Math.max(implicitWidth, row.minChipWidth)
                                    horizontalAlignment: Text.AlignHCenter
                                    text: chip.text
                                    textFormat: Text.PlainText
                                    font.family: Theme.text.bodyMedium.family
                                    font.pixelSize: Theme.text.bodyMedium.pixelSize
                                    font.weight: Font.DemiBold
                                    color: !chip.enabled ? Qt.alpha(Theme.color.onSurfaceVariant, 0.45)
                                           : chip.selected ? Theme.color.onPrimaryContainer : Theme.color.onSurface
                                }
                            }
                            background: Rectangle {
                                radius: 8
                                color: chip.selected ? Theme.color.surfaceContainerHighest : Theme.color.surfaceContainerLow
                                border.width: chipFocus.ringVisible ? Theme.focusRingWidth : chip.selected ? 1.5 : 1
                                border.color: chipFocus.ringVisible ? Theme.color.focusRing
                                              : chip.selected ? Theme.color.primary : Theme.color.contour
                                Rectangle {
                                    anchors.fill: parent
                                    radius: parent.radius
                                    color: chip.pressed ? Theme.color.focusWash
                                           : chip.hovered && chip.enabled ? Theme.color.hoverTint : "transparent"
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
