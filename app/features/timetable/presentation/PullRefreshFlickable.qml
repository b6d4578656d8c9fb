import QtQuick
import QtQuick.Shapes
import Sorvantik.Theme

// A vertical scroll area that can always be pulled down, even when its content fits: pulled
// beyond the threshold and let go, it asks for a refresh and shows the indicator until the
// refresh is done.
Flickable {
    id: pull

    property bool refreshing: false
    // What a screen reader calls the indicator.
    property string refreshLabel: ""
    // The content follows a pull at half its way: about 100 pixels of pulling.
    readonly property real threshold: 48

    signal refreshRequested()

    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.DragAndOvershootBounds
    clip: true
    topMargin: refreshing ? 48 : 0

    onDraggingChanged: {
        if (!dragging && verticalOvershoot <= -threshold && !refreshing)
            pull.refreshRequested()
    }

    // A ring that closes as the pull nears the threshold and turns while the refresh runs.
    Item {
        id: indicator
        objectName: "pullIndicator"
        parent: pull
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        width: 28
        height: 28
        visible: pull.refreshing || pull.verticalOvershoot < -8
        opacity: pull.refreshing ? 1 : Math.min(1, -pull.verticalOvershoot / pull.threshold)
        Accessible.role: Accessible.Indicator
        Accessible.name: pull.refreshLabel

        Shape {
            anchors.fill: parent
            ShapePath {
                strokeWidth: 2.5
                strokeColor: Theme.color.primary
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: 14
                    centerY: 14
                    radiusX: 10
                    radiusY: 10
                    startAngle: -90
                    sweepAngle: pull.refreshing ? 270
                                : 270 * Math.min(1, Math.max(0, -pull.verticalOvershoot / pull.threshold))
                }
            }
        }
        RotationAnimator on rotation {
            running: pull.refreshing
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
