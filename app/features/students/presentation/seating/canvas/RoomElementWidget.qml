import QtQuick
import Sorvantik.Theme
import Sorvantik.Seating

// A room element on the canvas: its kind's icon and label, turned a quarter clockwise when the
// element lies along a side wall. The caller gives the drawn size.
Item {
    id: element

    property string kind
    property bool vertical: false
    property bool editMode: false
    property bool dragged: false
    property bool selected: false

    opacity: dragged ? 0.85 : 1

    RoomElementLook { id: look; kind: element.kind }

    Accessible.role: Accessible.Button
    Accessible.name: look.label

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: element.selected ? Theme.color.primaryContainer : Theme.color.surfaceContainerHighest
        border.width: element.selected ? 3 : element.editMode ? 2 : 0
        border.color: Theme.color.primary
    }

    Item {
        id: content
        anchors.centerIn: parent
        width: element.vertical ? element.height : element.width
        height: element.vertical ? element.width : element.height
        rotation: element.vertical ? 90 : 0

        Row {
            anchors.centerIn: parent
            spacing: 4
            AppIcon {
                id: icon
                anchors.verticalCenter: parent.verticalCenter
                glyph: look.icon
                size: 16
                color: element.selected ? Theme.color.onPrimaryContainer : Theme.color.onSurfaceVariant
            }
            Text {
                objectName: "roomElementLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Math.max(0, content.width - 8 - icon.width - 4))
                text: look.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.text.labelMedium.family
                font.pixelSize: Theme.text.labelMedium.pixelSize
                font.weight: Font.Bold
                color: element.selected ? Theme.color.onPrimaryContainer : Theme.color.onSurfaceVariant
                Accessible.ignored: true
            }
        }
    }
}
