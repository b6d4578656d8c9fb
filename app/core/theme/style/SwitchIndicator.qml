import QtQuick
import Sorvantik.Keyboard
import Sorvantik.Theme

// The track and thumb of a switch: primary with an on-primary thumb when on, the highest surface
// container with an outlined thumb when off.
Rectangle {
    id: track

    required property Item control

    KeyboardFocusBuilder {
        id: keyboardRing
        focusItem: track.control
    }

    implicitWidth: 52
    implicitHeight: 32
    radius: height / 2
    color: !control.enabled ? Qt.alpha(Theme.color.onSurface, 0.12)
           : control.checked ? Theme.color.primary : Theme.color.surfaceContainerHighest
    border.width: control.checked ? 0 : 2
    border.color: control.enabled ? Theme.color.outline : Qt.alpha(Theme.color.onSurface, 0.12)

    Rectangle {
        readonly property real size: track.control.checked || track.control.down ? 24 : 16
        x: track.control.visualPosition * (track.width - 32) + (32 - size) / 2
        y: (track.height - size) / 2
        width: size
        height: size
        radius: size / 2
        color: !track.control.enabled ? Qt.alpha(Theme.color.onSurface, 0.38)
               : track.control.checked ? Theme.color.onPrimary : Theme.color.outline

        Behavior on x {
            enabled: !track.control.down
            NumberAnimation { duration: 120 }
        }
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        visible: keyboardRing.ringVisible
        radius: height / 2
        color: "transparent"
        border.width: Theme.focusRingWidth
        border.color: Theme.color.focusRing
    }
}
