import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Keyboard
import Sorvantik.Widgets

// A bar split into two parts that shows how 100 % is divided; the caller keeps the share of the
// first part (`value`) and gets every change as a whole number through `onChanged(share)`: a
// press or drag on the bar, the "Gewichtung" keys (±5, repeating), or the accessibility actions.
Item {
    id: bar

    property real value: 0
    property string label
    property var onChanged: null
    readonly property alias area: area

    implicitWidth: Math.max(200, barLabel.implicitWidth)
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: 8

        Label {
            id: barLabel
            objectName: "weightSplitLabel"
            width: bar.width
            text: bar.label
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.text.bodyMedium
            color: Theme.color.onSurface
            Accessible.ignored: true
        }

        WeightSplitBarArea {
            id: area
            objectName: "weightSplitBar"
            width: bar.width
            height: 36
            value: bar.value
            onChangeRequested: (share) => {
                if (typeof bar.onChanged === "function")
                    bar.onChanged(share)
            }

            Accessible.role: Accessible.Slider
            Accessible.name: bar.label
            Accessible.description: area.accessibleValue
            Accessible.onIncreaseAction: area.increase()
            Accessible.onDecreaseAction: area.decrease()

            readonly property real shareWidth: Math.max(0, width - 2)
            readonly property real firstWidth: shareWidth * firstFlex / (firstFlex + secondFlex)

            KeyboardFocusBuilder {
                id: focusRing
                focusItem: area
            }

            component Segment: Rectangle {
                id: segment
                property string share
                property color textColor
                property bool roundedStart: false
                radius: 8
                Accessible.ignored: true
                // Square corners towards the divider.
                Rectangle {
                    x: segment.roundedStart ? Math.max(0, segment.width - width) : 0
                    width: Math.min(segment.width, segment.radius)
                    height: segment.height
                    color: segment.color
                }
                Text {
                    anchors.fill: parent
                    leftPadding: 2
                    rightPadding: 2
                    text: segment.share
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 1
                    font.family: Theme.text.labelSmall.family
                    font.pixelSize: Theme.text.labelSmall.pixelSize
                    font.weight: Font.Bold
                    color: segment.textColor
                    Accessible.ignored: true
                }
            }

            Segment {
                objectName: "weightSplitFirst"
                width: area.firstWidth
                height: area.height
                roundedStart: true
                color: Theme.color.primary
                textColor: Theme.color.onPrimary
                share: area.firstText
            }
            Rectangle {
                x: area.firstWidth
                width: 2
                height: area.height
                color: Theme.color.surface
            }
            Segment {
                objectName: "weightSplitSecond"
                x: area.firstWidth + 2
                width: area.shareWidth - area.firstWidth
                height: area.height
                color: Theme.color.primaryContainer
                textColor: Theme.color.onPrimaryContainer
                share: area.secondText
            }

            MouseArea {
                anchors.fill: parent
                onPressed: (mouse) => area.pressAt(mouse.x)
                onPositionChanged: (mouse) => {
                    if (pressed)
                        area.pressAt(mouse.x)
                }
            }

            Rectangle {
                objectName: "weightSplitFocusRing"
                anchors.fill: parent
                anchors.margins: -Theme.focusRingWidth
                visible: focusRing.ringVisible
                radius: 10
                color: "transparent"
                border.width: Theme.focusRingWidth
                border.color: Theme.color.focusRing
            }
        }
    }
}
