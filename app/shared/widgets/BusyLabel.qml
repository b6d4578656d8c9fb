import QtQuick
import QtQuick.Controls

// A button's label that gives way to a small spinner while the action runs; the label keeps its
// size, so the button keeps its width.
Item {
    id: busyLabel

    property bool busy: false
    default property alias label: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: Math.max(holder.childrenRect.height, 20)

    Item {
        id: holder
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
        opacity: busyLabel.busy ? 0 : 1
    }

    BusyIndicator {
        objectName: "busySpinner"
        anchors.centerIn: parent
        width: 20
        height: 20
        padding: 0
        visible: busyLabel.busy
        running: busyLabel.busy
    }
}
