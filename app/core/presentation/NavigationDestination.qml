import QtQuick
import QtQuick.Controls
import Sorvantik.Theme

// One destination of the rail or the bottom bar: its glyph in a pill over its label. Tab reaches
// it; Enter, Return or Space chooses it.
AbstractButton {
    id: destination

    property string glyph
    property bool selected: false

    activeFocusOnTab: true
    focusPolicy: Qt.StrongFocus
    implicitWidth: 80
    implicitHeight: 64
    Accessible.role: Accessible.PageTab
    Accessible.name: text
    Keys.onReturnPressed: destination.clicked()
    Keys.onEnterPressed: destination.clicked()

    contentItem: Item {
        Rectangle {
            id: pill
            anchors.horizontalCenter: parent.horizontalCenter
            y: 4
            width: 56
            height: 32
            radius: 16
            color: destination.selected ? Theme.color.secondaryContainer
                                        : destination.hovered ? Theme.color.hoverTint : "transparent"

            AppIcon {
                anchors.centerIn: parent
                glyph: destination.glyph
                color: destination.selected ? Theme.color.onSecondaryContainer : Theme.color.onSurfaceVariant
            }
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: pill.bottom
            anchors.topMargin: 4
            text: destination.text
            font: Theme.text.labelMedium
            color: destination.selected ? Theme.color.onSurface : Theme.color.onSurfaceVariant
        }
    }
    background: Rectangle {
        radius: 12
        color: "transparent"
        border.width: destination.visualFocus ? 2 : 0
        border.color: Theme.color.primary
    }
}
