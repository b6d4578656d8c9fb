import QtQuick
import QtQuick.Controls
import Sorvantik.Keyboard
import Sorvantik.Theme
import Sorvantik.Timetable

// An imported entry that fits no slot: its times, class and subject on one line, the whole detail
// (room, substitution, info, "Entfall") in its tooltip.
Rectangle {
    id: chip

    // An UntisDayEntry.
    required property var entry
    // Takes the whole width with the text at the start; otherwise as wide as the text.
    property bool fill: false

    implicitWidth: label.implicitWidth + 16
    implicitHeight: 22
    radius: 8
    color: Theme.color.surfaceContainerHigh

    // A stop of the Tab order, so the keyboard reaches the detail too: the tooltip shows while
    // the pointer rests on the chip and while the chip has the focus.
    activeFocusOnTab: true
    Accessible.role: Accessible.StaticText
    Accessible.name: chipModel.detail
    ToolTip.visible: hover.hovered || chip.activeFocus
    ToolTip.delay: chip.activeFocus ? 0 : 400
    ToolTip.text: chipModel.detail

    UntisDayChipModel {
        id: chipModel
        entry: chip.entry
    }
    HoverHandler {
        id: hover
    }
    KeyboardFocusBuilder {
        id: focusRing
        focusItem: chip
    }
    Rectangle {
        objectName: "untisChipFocusRing"
        anchors.fill: parent
        visible: focusRing.ringVisible
        radius: chip.radius
        color: "transparent"
        border.width: Theme.focusRingWidth
        border.color: Theme.color.focusRing
    }

    Text {
        id: label
        objectName: "untisChipLabel"
        x: 8
        width: chip.width - 16
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: chip.fill ? Text.AlignLeft : Text.AlignHCenter
        text: chipModel.label
        textFormat: Text.PlainText
        font: Qt.font({ family: Theme.text.labelSmall.family, pixelSize: Theme.text.labelSmall.pixelSize,
                        weight: Font.DemiBold, strikeout: chipModel.cancelled })
        color: chipModel.cancelled ? Theme.color.onSurfaceVariant : Theme.color.onSurface
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.ignored: true
    }
}
