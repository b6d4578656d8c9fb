import QtQuick
import Sorvantik.Utils

// A dialog's actions: the regular ones in a row at the end (centred on a sheet) that becomes a
// column when it does not fit, and the destructive action apart on the left, or on a line of its
// own above them. The first regular action and the destructive one sit in the anchors the first
// focus is decided by; the anchors themselves take no focus.
Item {
    id: row

    // Handed in by the dialog's frame.
    property DialogFrameModel dialog: null
    property var model: null
    property bool centred: false
    property bool destructiveOwnRow: false

    property list<Item> actions
    property Item destructive: null

    readonly property Item firstAnchor: firstSlot
    readonly property Item destructiveAnchor: destructiveSlot
    readonly property real spacing: 12

    DialogActionsArrangement {
        id: arrangement
        actionCount: row.actions.length
        hasDestructive: row.destructive !== null
        destructiveOwnRow: row.destructiveOwnRow
    }

    implicitWidth: arrangement.destructiveAbove ? Math.max(destructiveSlot.implicitWidth, regular.oneLineWidth)
                   : destructiveSlot.implicitWidth + (destructive ? spacing : 0) + regular.oneLineWidth
    implicitHeight: arrangement.destructiveAbove ? destructiveSlot.implicitHeight + spacing + regular.height
                    : Math.max(destructiveSlot.implicitHeight, regular.height)

    function place() {
        for (let i = 0; i < actions.length; ++i)
            actions[i].parent = i === 0 ? firstSlot : regular
        if (destructive)
            destructive.parent = destructiveSlot
    }
    onActionsChanged: place()
    onDestructiveChanged: place()
    Component.onCompleted: place()

    Item {
        id: destructiveSlot
        objectName: "Dialog-destruktiver-Slot"
        visible: row.destructive !== null
        implicitWidth: row.destructive ? row.destructive.implicitWidth : 0
        implicitHeight: row.destructive ? row.destructive.implicitHeight : 0
        x: 0
        y: arrangement.destructiveAbove ? 0 : Math.round((row.height - height) / 2)
        width: arrangement.destructiveAbove ? Math.min(implicitWidth, row.width)
               : Math.min(implicitWidth, Math.max(0, row.width - regular.width - row.spacing))
        height: implicitHeight
        onWidthChanged: if (row.destructive) row.destructive.width = width
    }

    Grid {
        id: regular
        objectName: "dialogRegularActions"

        readonly property real available: arrangement.sideBySide
                                          ? row.width - destructiveSlot.implicitWidth - row.spacing : row.width
        readonly property real oneLineWidth: {
            let sum = 0
            for (let i = 0; i < children.length; ++i)
                sum += children[i].implicitWidth
            return sum + Math.max(0, children.length - 1) * row.spacing
        }
        readonly property bool wrapped: oneLineWidth > available + 0.5

        columns: wrapped ? 1 : Math.max(1, children.length)
        spacing: 8
        columnSpacing: row.spacing
        horizontalItemAlignment: row.centred ? Grid.AlignHCenter : Grid.AlignRight
        x: row.centred && !arrangement.sideBySide ? Math.round((row.width - width) / 2) : row.width - width
        y: arrangement.destructiveAbove ? destructiveSlot.height + row.spacing : 0

        Item {
            id: firstSlot
            objectName: "Dialog-Erstfokus"
            visible: row.actions.length > 0
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
            width: implicitWidth
            height: implicitHeight
        }
    }
}
