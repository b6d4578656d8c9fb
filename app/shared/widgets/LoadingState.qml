import QtQuick
import QtQuick.Controls

// A progress indicator in the centre of the space offered.
Item {
    BusyIndicator {
        anchors.centerIn: parent
        running: true
    }
}
