import QtQuick
import Sorvantik.Theme
import Sorvantik.Timetable

// The line of the current time across a day: a dot centred on the time and a thin bar; it
// takes no input and moves with the app clock's minute.
Item {
    id: line

    property int firstMinute: 0
    property real pixelsPerMinute: 1
    property real drawnHeight: 0

    readonly property alias timeModel: lineModel

    visible: lineModel.shown
    y: lineModel.lineY - 4
    height: 8

    NowTimeLineModel {
        id: lineModel
        firstMinute: line.firstMinute
        pixelsPerMinute: line.pixelsPerMinute
        drawnHeight: line.drawnHeight
    }

    Rectangle {
        objectName: "nowDot"
        width: 8
        height: 8
        radius: 4
        color: Qt.alpha(Theme.color.primary, 0.7)
    }
    Rectangle {
        x: 8
        y: 3
        width: Math.max(0, line.width - 8)
        height: 2
        color: Qt.alpha(Theme.color.primary, 0.7)
    }
}
