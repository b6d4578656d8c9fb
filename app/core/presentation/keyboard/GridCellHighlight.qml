import QtQuick
import Sorvantik.Theme

// A grid cell's content with the hover tint and the keyboard ring drawn in front of it; without
// either the content stands alone.
Item {
    id: highlight

    property bool showRing: false
    property bool hovered: false
    property real radius: 0
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }

    Rectangle {
        objectName: "gridCellDecoration"
        anchors.fill: parent
        visible: highlight.showRing || highlight.hovered
        color: highlight.hovered ? Theme.color.hoverTint : "transparent"
        radius: Math.max(0, highlight.radius)
        border.width: highlight.showRing ? Theme.focusRingWidth : 0
        border.color: Theme.color.focusRing
    }
}
