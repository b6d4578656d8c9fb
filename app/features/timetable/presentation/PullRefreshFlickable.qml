import QtQuick
import QtQuick.Controls
import Sorvantik.Theme

// A vertical scroll area that can always be pulled down, even when its content fits: pulled
// beyond the threshold and let go, it asks for a refresh and shows the indicator until the
// refresh is done.
Flickable {
    id: pull

    property bool refreshing: false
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

    BusyIndicator {
        objectName: "pullIndicator"
        parent: pull
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        width: 32
        height: 32
        visible: pull.refreshing || pull.verticalOvershoot < -8
        running: pull.refreshing
        opacity: pull.refreshing ? 1 : Math.min(1, -pull.verticalOvershoot / pull.threshold)
        Accessible.name: "Aktualisieren"
    }
}
