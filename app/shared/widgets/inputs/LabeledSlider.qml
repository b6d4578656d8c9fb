import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Widgets

// The weighting slider: its label above, the slider with the end labels under its ends, and the
// caller's `trailing` item 12 to its right. Every move reports the value snapped to a step and
// rounded to one decimal through `onChanged(value)`; the caller keeps the value.
Item {
    id: labeled

    property string label
    property string minLabel
    property string maxLabel
    property real value: 1
    property var onChanged: null
    property real min: 0.1
    property real max: 10
    property int divisions: 99
    property Item trailing: null
    readonly property alias slider: slider

    implicitWidth: Math.max(200, titleLabel.implicitWidth)
    implicitHeight: column.implicitHeight

    LabeledSliderModel {
        id: steps
        min: labeled.min
        max: labeled.max
        divisions: labeled.divisions
    }

    Column {
        id: column
        width: parent.width
        spacing: 4

        Label {
            id: titleLabel
            width: labeled.width
            text: labeled.label
            textFormat: Text.PlainText
            font: Theme.text.bodyMedium
            color: Theme.color.onSurface
        }

        RowLayout {
            width: labeled.width
            spacing: 12

            Column {
                Layout.fillWidth: true
                Slider {
                    id: slider
                    objectName: "labeledSlider"
                    width: parent.width
                    from: labeled.min
                    to: labeled.max
                    stepSize: steps.stepSize
                    snapMode: Slider.SnapAlways
                    value: labeled.value
                    Accessible.name: labeled.label
                    onMoved: {
                        if (typeof labeled.onChanged === "function")
                            labeled.onChanged(steps.reported(slider.value))
                    }
                }
                Item {
                    width: parent.width
                    height: Math.max(minText.implicitHeight, maxText.implicitHeight)
                    Label {
                        id: minText
                        text: labeled.minLabel
                        textFormat: Text.PlainText
                        font: Theme.text.bodySmall
                        color: Theme.color.onSurfaceVariant
                    }
                    Label {
                        id: maxText
                        anchors.right: parent.right
                        text: labeled.maxLabel
                        textFormat: Text.PlainText
                        font: Theme.text.bodySmall
                        color: Theme.color.onSurfaceVariant
                    }
                }
            }
            Item {
                id: trailingSlot
                visible: labeled.trailing !== null
                implicitWidth: labeled.trailing ? labeled.trailing.implicitWidth : 0
                implicitHeight: labeled.trailing ? labeled.trailing.implicitHeight : 0
            }
        }
    }

    function placeTrailing() {
        if (labeled.trailing !== null) {
            labeled.trailing.parent = trailingSlot
            labeled.trailing.anchors.centerIn = trailingSlot
        }
    }
    onTrailingChanged: placeTrailing()
    Component.onCompleted: placeTrailing()
}
