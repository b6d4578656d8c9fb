import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Widgets

// A wrapping row of colour swatches, one per choice, then the custom swatch (the hue circle),
// 12 apart both ways. The caller keeps the value: `onSelect(value)` reports a tapped choice,
// `onCustom()` the custom swatch, which is the selected one when no choice has `selected`.
// (The callback is onSelect, not onSelected: QML reserves that name for the `selected` property.)
Flow {
    id: row

    // ColorChoice values or maps {value, color, label, taken, icon}.
    property var choices: []
    property var selected
    property var onSelect: null
    // A function from a hue in degrees to a colour.
    property var hueToColor: null
    property string customLabel
    property var onCustom: null
    property real swatchSize: 36
    readonly property bool customSelected: rowModel.customSelected
    readonly property alias model: rowModel

    spacing: 12

    ColorChoiceRowModel {
        id: rowModel
        choices: row.choices
        selected: row.selected
        hueToColor: row.hueToColor
    }

    Repeater {
        model: rowModel.swatches

        Column {
            id: entry

            required property var modelData
            required property int index

            objectName: "colorChoice"
            spacing: 0

            ColorSwatchButton {
                objectName: "colorSwatch"
                anchors.horizontalCenter: parent.horizontalCenter
                color: entry.modelData.color
                icon: entry.modelData.icon
                selected: rowModel.selection[entry.index] === true
                label: entry.modelData.accessibleName
                size: row.swatchSize
                onTap: () => {
                    if (typeof row.onSelect === "function")
                        row.onSelect(rowModel.valueAt(entry.index))
                }
            }
            Label {
                objectName: "colorChoiceCaption"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: text !== ""
                text: entry.modelData.caption
                textFormat: Text.PlainText
                font.family: Theme.text.labelSmall.family
                font.pixelSize: 10 * Theme.fontFactor
                font.weight: Theme.text.labelSmall.weight
                color: Qt.alpha(Theme.color.onSurfaceVariant, 0.8)
                Accessible.ignored: true
            }
        }
    }

    ColorSwatchButton {
        objectName: "customSwatch"
        gradient: rowModel.customColors
        icon: rowModel.customIcon
        selected: rowModel.customSelected
        label: row.customLabel
        size: row.swatchSize
        onTap: () => {
            if (typeof row.onCustom === "function")
                row.onCustom()
        }
    }
}
