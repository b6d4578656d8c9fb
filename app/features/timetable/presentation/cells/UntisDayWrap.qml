import QtQuick
import Sorvantik.Timetable

// The agenda day's imported entries that fit no slot, as chips flowing in lines (8 apart, lines
// 4 apart) with 12 of space below; nothing without entries.
Item {
    id: wrap

    // UntisDayEntry values.
    property var entries: []

    visible: entries.length > 0
    implicitHeight: visible ? flow.implicitHeight - 4 + 12 : 0

    Flow {
        id: flow
        width: wrap.width + 8
        Repeater {
            model: wrap.entries
            Item {
                required property var modelData
                width: chip.implicitWidth + 8
                height: 26
                UntisDayChip {
                    id: chip
                    entry: parent.modelData
                }
            }
        }
    }
}
