import QtQuick
import Sorvantik.Presentation
import Sorvantik.Theme
import Sorvantik.Utils
import Sorvantik.Widgets

// The layout of the work areas. Compact: the content alone over the full width. Wider: the rail
// panel and the content panel on the shell ground, 12 apart and 12 from every edge; the rail
// always shows its labels and groups its destinations near its top. The content sits in a
// ContentWidth with the width actually available to it.
Item {
    id: shell

    property int selectedIndex: -1
    // {"index", "label", "glyph"} per destination.
    property var destinations: []
    property bool compact: false
    default property alias content: contentWidth.data

    signal selected(int index)

    WorkSurfaceBody {
        anchors.fill: parent
        bottomInset: true

        Rectangle {
            anchors.fill: parent
            color: shell.compact ? "transparent" : Theme.color.shellGround
            Behavior on color { ColorAnimation { duration: Theme.changeDuration } }
        }
        Rectangle {
            id: rail
            objectName: "appShellRail"
            visible: !shell.compact
            x: AppShellLayout.margin
            y: AppShellLayout.margin
            width: AppShellLayout.railWidth
            height: parent.height - 2 * AppShellLayout.margin
            radius: AppShellLayout.panelRadius
            color: Theme.color.menuBandColor
            Behavior on color { ColorAnimation { duration: Theme.changeDuration } }

            Column {
                id: railGroup
                objectName: "appShellRailGroup"
                width: rail.width
                y: AppShellLayout.groupTop(rail.height - height)
                spacing: 8

                Repeater {
                    model: shell.compact ? [] : shell.destinations
                    delegate: NavigationDestination {
                        required property var modelData
                        objectName: "railDestination" + modelData.index
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: modelData.label
                        glyph: modelData.glyph
                        selected: modelData.index === shell.selectedIndex
                        onClicked: shell.selected(modelData.index)
                    }
                }
            }
        }
        Rectangle {
            id: panel
            objectName: "appShellContentPanel"
            x: shell.compact ? 0 : rail.x + rail.width + AppShellLayout.margin
            y: shell.compact ? 0 : AppShellLayout.margin
            width: shell.compact ? parent.width : parent.width - x - AppShellLayout.margin
            height: shell.compact ? parent.height : parent.height - 2 * AppShellLayout.margin
            radius: shell.compact ? 0 : AppShellLayout.panelRadius
            color: shell.compact ? "transparent" : Theme.color.surface
            clip: true
            Behavior on color { ColorAnimation { duration: Theme.changeDuration } }

            ContentWidth {
                id: contentWidth
                objectName: "appShellContentWidth"
                anchors.fill: parent
            }
        }
    }
}
