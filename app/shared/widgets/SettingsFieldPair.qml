import QtQuick
import Sorvantik.Widgets

// Two settings fields side by side in equal halves from `breakpoint` on, else stacked; 12 apart.
Item {
    id: pair

    property Item first
    property Item second
    property real breakpoint: 400
    readonly property bool sideBySide: WidgetRules.fieldPairSideBySide(width, breakpoint)
    readonly property real half: (width - 12) / 2

    implicitHeight: sideBySide ? Math.max(firstSlot.height, secondSlot.height)
                               : firstSlot.height + 12 + secondSlot.height

    Item {
        id: firstSlot
        objectName: "firstSlot"
        width: pair.sideBySide ? pair.half : pair.width
        height: pair.first ? pair.first.implicitHeight : 0
    }
    Item {
        id: secondSlot
        objectName: "secondSlot"
        x: pair.sideBySide ? pair.half + 12 : 0
        y: pair.sideBySide ? 0 : firstSlot.height + 12
        width: pair.sideBySide ? pair.half : pair.width
        height: pair.second ? pair.second.implicitHeight : 0
    }

    function place(item, slot) {
        if (!item)
            return
        item.parent = slot
        item.x = 0
        item.y = 0
        item.width = Qt.binding(() => slot.width)
    }
    onFirstChanged: place(first, firstSlot)
    onSecondChanged: place(second, secondSlot)
    Component.onCompleted: {
        place(first, firstSlot)
        place(second, secondSlot)
    }
}
