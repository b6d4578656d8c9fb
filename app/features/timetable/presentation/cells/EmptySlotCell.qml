import QtQuick
import Sorvantik.Theme
import Sorvantik.Keyboard
import Sorvantik.Timetable

// An empty period of a day (lane 0): on a blocked day a silent box; a free period a grid focus
// cell that assigns a class; a period a lesson occupies a plain tap area for where no tile
// covers it.
Item {
    id: slot

    required property int weekday
    required property int period
    required property bool free
    property bool blocked: false
    // The classes the screen assigns from; handed back with the action.
    property var classes

    signal emptySlotAction(int weekday, int period, var classes)

    EmptySlotCellModel {
        id: slotModel
        weekday: slot.weekday
        period: slot.period
    }

    Item {
        objectName: "blockedSlot " + slot.weekday + " " + slot.period
        anchors.fill: parent
        visible: slot.blocked
        Accessible.role: Accessible.StaticText
        Accessible.name: slotModel.blockedLabel
    }

    GridFocusCell {
        id: freeCell
        objectName: "freeSlot " + slot.weekday + " " + slot.period
        anchors.fill: parent
        visible: slot.free && !slot.blocked
        rowKey: slot.period
        colKey: slot.weekday + ":0"
        Accessible.role: Accessible.Button
        Accessible.name: slotModel.freeLabel
        Accessible.onPressAction: surface.activate()

        GridCellSurface {
            id: surface
            anchors.fill: parent
            anchors.margins: 2
            handle: freeCell
            radius: 12
            onActivated: slot.emptySlotAction(slot.weekday, slot.period, slot.classes)

            Rectangle {
                anchors.fill: parent
                radius: 12
                color: Theme.color.surfaceContainer
            }
        }
    }

    Item {
        objectName: "occupiedSlot " + slot.weekday + " " + slot.period
        anchors.fill: parent
        visible: !slot.free && !slot.blocked

        Rectangle {
            anchors.fill: parent
            anchors.margins: 2
            radius: 12
            color: Theme.color.surfaceContainer
        }
        TapHandler {
            onTapped: slot.emptySlotAction(slot.weekday, slot.period, slot.classes)
        }
    }
}
