import QtQuick

// Lays its content over its whole area and adds nothing of its own.
Item {
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }
}
