import QtQuick
import Sorvantik.Theme

// A placeholder block that pulses while cards load. The pulse runs only while the block is seen:
// a hidden block in an exposed window would otherwise redraw the scene every frame.
Rectangle {
    id: skeleton

    radius: 16
    color: Theme.color.surfaceContainerHighest
    opacity: 0.3

    SequentialAnimation on opacity {
        loops: Animation.Infinite
        running: skeleton.visible && skeleton.Window.visibility !== Window.Hidden
                 && skeleton.Window.visibility !== Window.Minimized
        NumberAnimation { from: 0.3; to: 0.8; duration: 1000; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 0.8; to: 0.3; duration: 1000; easing.type: Easing.InOutQuad }
    }
}
