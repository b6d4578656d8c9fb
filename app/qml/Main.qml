import QtQuick
import QtQuick.Controls

// Root view until the router takes over.
Rectangle {
    objectName: "sorvantikRoot"
    color: "#f7f5f0"

    Label {
        anchors.centerIn: parent
        text: "Sorvantik"
        font.pixelSize: 28
    }
}
