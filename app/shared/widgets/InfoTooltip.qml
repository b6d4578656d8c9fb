import QtQuick
import QtQuick.Controls
import Sorvantik.Theme

// Its content with an explanatory tooltip, at most 320 wide, after the pointer rests 400 ms.
Item {
    id: info

    property string message
    default property alias content: holder.data
    readonly property alias tip: tip

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }
    HoverHandler { id: hover }

    ToolTip {
        id: tip
        objectName: "infoTooltip"
        visible: hover.hovered && info.message !== ""
        delay: 400
        text: info.message
        width: Math.min(implicitWidth, 320)
        contentItem: Text {
            text: tip.text
            font: Theme.text.bodySmall
            color: Theme.color.onInverseSurface
            wrapMode: Text.Wrap
        }
        background: Rectangle {
            color: Theme.color.inverseSurface
            radius: 4
        }
    }
}
