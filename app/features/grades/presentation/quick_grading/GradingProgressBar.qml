import QtQuick
import Sorvantik.Theme

// The progress line below a quick-grading screen's bar: 8 high, its lower corners rounded 4.
Item {
    id: bar
    objectName: "gradingProgressBar"

    // 0 to 1.
    property real value: 0

    implicitHeight: 8
    clip: true
    Accessible.role: Accessible.ProgressBar

    // Drawn 4 higher than shown, so only the lower corners are round.
    Rectangle {
        y: -4
        width: bar.width
        height: bar.height + 4
        radius: 4
        color: Theme.color.surfaceContainerHighest

        Rectangle {
            objectName: "gradingProgressFill"
            height: parent.height
            width: parent.width * Math.max(0, Math.min(1, bar.value))
            radius: 4
            color: Theme.color.primary
        }
    }
}
