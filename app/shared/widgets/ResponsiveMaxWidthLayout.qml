import QtQuick
import Sorvantik.Widgets

// The centred, width-limited body of a single-column screen: its content with padding around
// it, at most `maxWidth` wide, above the bottom safe-area inset.
WorkSurfaceBody {
    id: layout

    property real maxWidth: 600
    property real leftPadding: 24
    property real topPadding: 24
    property real rightPadding: 24
    property real bottomPadding: 24
    default property alias child: box.data

    bottomInset: true

    Item {
        id: box
        objectName: "maxWidthBox"
        width: Math.min(parent.width, layout.maxWidth) - layout.leftPadding - layout.rightPadding
        height: parent.height - layout.topPadding - layout.bottomPadding
        x: (parent.width - Math.min(parent.width, layout.maxWidth)) / 2 + layout.leftPadding
        y: layout.topPadding
    }
}
