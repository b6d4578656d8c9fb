import QtQuick
import Sorvantik.Keyboard

// The standard surface of a grid cell: a tap, Enter or Space move the grid focus to the cell and
// then activate it; a long press and a right click have their own signals. It tints on hover,
// shows the pointing hand, and draws the keyboard ring of its cell.
Item {
    id: surface

    required property GridFocusCell handle
    property real radius: 0
    property bool hovered: hover.hovered
    default property alias content: highlight.content

    signal activated()
    signal longPressed()
    signal secondaryTapped()

    function activate() {
        surface.handle.activate()
        surface.activated()
    }

    Connections {
        target: surface.handle
        function onKeyActivated() { surface.activate() }
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }

    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: surface.activate()
        onLongPressed: surface.longPressed()
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: surface.secondaryTapped()
    }

    GridCellHighlight {
        id: highlight
        anchors.fill: parent
        showRing: surface.handle.showRing
        hovered: surface.hovered
        radius: surface.radius
    }
}
