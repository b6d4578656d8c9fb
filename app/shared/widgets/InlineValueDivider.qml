import QtQuick

// A thin vertical line between values on one line: 1 wide, the item's height, in `color` at 35 %.
Item {
    id: divider

    property color color
    property real margin: 0

    implicitWidth: 1 + 2 * margin

    Rectangle {
        x: divider.margin
        width: 1
        height: divider.height
        color: Qt.alpha(divider.color, 0.35)
    }
}
