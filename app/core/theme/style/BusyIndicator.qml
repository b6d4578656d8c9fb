import QtQuick
import QtQuick.Controls.Basic.impl
import QtQuick.Templates as T
import Sorvantik.Theme

// The spinner in the primary colour, which stands out on every surface of both themes. It turns
// only while it is seen: a running spinner in a hidden item or a minimised window draws nothing
// but would keep the scene redrawing every frame.
T.BusyIndicator {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 6

    contentItem: BusyIndicatorImpl {
        implicitWidth: 48
        implicitHeight: 48
        pen: Theme.color.primary
        fill: Theme.color.primary
        running: control.running && control.visible && control.Window.visibility !== Window.Hidden
                 && control.Window.visibility !== Window.Minimized
        opacity: control.running ? 1 : 0
        Behavior on opacity { OpacityAnimator { duration: 250 } }
    }
}
