import QtQuick
import QtQuick.Templates as T
import Sorvantik.Theme

// A slider in the primary colour on a track of the secondary container.
T.Slider {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitHandleWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitHandleHeight + topPadding + bottomPadding)

    padding: 6

    readonly property color activeColor: control.enabled ? Theme.color.primary : Qt.alpha(Theme.color.onSurface, 0.38)

    handle: Rectangle {
        x: control.leftPadding + (control.horizontal ? control.visualPosition * (control.availableWidth - width)
                                                     : (control.availableWidth - width) / 2)
        y: control.topPadding + (control.horizontal ? (control.availableHeight - height) / 2
                                                    : control.visualPosition * (control.availableHeight - height))
        implicitWidth: 20
        implicitHeight: 20
        radius: width / 2
        color: control.activeColor

        Rectangle {
            anchors.centerIn: parent
            width: 40
            height: 40
            radius: 20
            visible: control.pressed || control.visualFocus || control.hovered
            color: control.pressed || control.visualFocus ? Theme.color.focusWash : Theme.color.hoverTint
        }
    }

    background: Item {
        x: control.leftPadding
        y: control.topPadding
        implicitWidth: control.horizontal ? 200 : 40
        implicitHeight: control.horizontal ? 40 : 200
        width: control.availableWidth
        height: control.availableHeight

        Rectangle {
            x: control.horizontal ? 0 : (parent.width - width) / 2
            y: control.horizontal ? (parent.height - height) / 2 : 0
            width: control.horizontal ? parent.width : 4
            height: control.horizontal ? 4 : parent.height
            radius: 2
            color: control.enabled ? Theme.color.secondaryContainer : Qt.alpha(Theme.color.onSurface, 0.12)

            Rectangle {
                y: control.horizontal ? 0 : control.visualPosition * parent.height
                width: control.horizontal ? control.position * parent.width : parent.width
                height: control.horizontal ? parent.height : control.position * parent.height
                radius: 2
                color: control.activeColor
            }
        }
    }
}
