import QtQuick

// The small corner marker of a class card: 9 × 9, filled in its colour or a ring 1.8 wide.
Item {
    id: dot

    property color color: "transparent"
    property bool filled: true

    implicitWidth: 9
    implicitHeight: 9
    Accessible.ignored: true

    Rectangle {
        objectName: "statusDotShape"
        anchors.fill: parent
        radius: width / 2
        color: dot.filled ? dot.color : "transparent"
        border.width: dot.filled ? 0 : 1.8
        border.color: dot.color
    }
}
