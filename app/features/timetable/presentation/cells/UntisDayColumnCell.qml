import QtQuick
import Sorvantik.Timetable

// The desktop day's row of imported entries that fit no slot: one full-width chip per row of 26;
// every day gets the same height, so the bodies below stay aligned.
Item {
    id: cell

    // UntisDayEntry values.
    property var entries: []

    Column {
        width: cell.width
        Repeater {
            model: cell.entries
            Item {
                required property var modelData
                width: cell.width
                height: 26
                UntisDayChip {
                    x: 4
                    width: parent.width - 8
                    height: 22
                    fill: true
                    entry: parent.modelData
                }
            }
        }
    }
}
