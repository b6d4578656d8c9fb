import QtQuick
import Sorvantik.Theme

// A placeholder block that pulses while cards load.
Rectangle {
    radius: 16
    color: Theme.color.surfaceContainerHighest
    opacity: 0.3

    SequentialAnimation on opacity {
        loops: Animation.Infinite
        running: true
        NumberAnimation { from: 0.3; to: 0.8; duration: 1000; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 0.8; to: 0.3; duration: 1000; easing.type: Easing.InOutQuad }
    }
}
