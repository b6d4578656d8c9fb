import QtQuick
import QtQuick.Templates as T
import Sorvantik.Theme

// Twelve spokes in the primary colour, which stands out on every surface of both themes; the
// brightest one steps round twelve times a second. A spinner that turned smoothly would have the
// whole window drawn again on every refresh of the display, which without a graphics card costs
// the cores that the work being waited for needs (the key derivation at sign-in); stepping draws
// twelve frames a second. It steps only while it is seen: in a hidden item or a minimised window
// it draws nothing.
T.BusyIndicator {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 6

    contentItem: Item {
        id: spokes

        readonly property int count: 12
        readonly property real size: Math.min(width, height)
        // The brightest spoke; the others fade behind it.
        property int head: 0

        implicitWidth: 48
        implicitHeight: 48
        // Shown at once: a fade would draw frames at the display's full rate while it lasts.
        visible: control.running

        Timer {
            interval: 83
            repeat: true
            running: control.running && control.visible && control.Window.visibility !== Window.Hidden
                     && control.Window.visibility !== Window.Minimized
            onTriggered: spokes.head = (spokes.head + 1) % spokes.count
        }

        Repeater {
            model: spokes.count

            Rectangle {
                required property int index

                x: (spokes.width - width) / 2
                y: (spokes.height - spokes.size) / 2
                width: Math.max(2, spokes.size / 10)
                height: spokes.size * 0.3
                radius: width / 2
                antialiasing: true
                color: Theme.color.primary
                opacity: 1 - 0.07 * ((spokes.head - index + spokes.count) % spokes.count)
                transform: Rotation {
                    origin.x: width / 2
                    origin.y: spokes.size / 2
                    angle: index * 360 / spokes.count
                }
            }
        }
    }
}
