import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Widgets

// The hue dialog's slider from 0 to 360: a track 14 high through the caller's colours, a white
// thumb, the rounded hue as "N°" beside it, announced as "Farbton N Grad".
Item {
    id: hueSlider

    property real hue: 0
    // A function from a hue to a colour.
    property var hueToColor: null
    property var onChanged: null
    readonly property alias model: sliderModel

    implicitWidth: 240
    implicitHeight: Math.max(slider.implicitHeight, valueText.implicitHeight)

    HueSliderModel {
        id: sliderModel
        hue: hueSlider.hue
        hueToColor: hueSlider.hueToColor
    }

    GradientPaint {
        objectName: "hueTrack"
        x: 12
        width: slider.width - 24
        height: 14
        anchors.verticalCenter: slider.verticalCenter
        radius: 8
        colors: sliderModel.trackColors
    }

    Slider {
        id: slider
        objectName: "hueSliderControl"
        anchors.left: parent.left
        anchors.right: valueText.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        from: 0
        to: 360
        value: hueSlider.hue
        leftPadding: 12
        rightPadding: 12
        Accessible.name: sliderModel.accessibleValue
        onMoved: {
            if (typeof hueSlider.onChanged === "function")
                hueSlider.onChanged(slider.value)
        }
        background: Item {
            implicitWidth: 200
            implicitHeight: 28
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + (slider.availableHeight - height) / 2
            implicitWidth: 24
            implicitHeight: 24
            radius: 12
            color: "white"
            border.width: 1
            border.color: Qt.alpha("black", 0.2)
            Rectangle {
                anchors.centerIn: parent
                width: 40
                height: 40
                radius: 20
                visible: slider.pressed
                color: sliderModel.overlayColor
            }
        }
    }

    Label {
        id: valueText
        objectName: "hueValueLabel"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        horizontalAlignment: Text.AlignRight
        text: sliderModel.valueLabel
        textFormat: Text.PlainText
        font: Theme.text.labelLarge
        color: Theme.color.onSurface
        Accessible.ignored: true
    }
}
