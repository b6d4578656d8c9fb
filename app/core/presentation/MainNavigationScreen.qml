import QtQuick
import QtQuick.Controls
import Sorvantik.Presentation
import Sorvantik.Theme
import Sorvantik.Utils
import Sorvantik.Widgets

// "/dashboard": the boot screen until the session's boot is ready, then the work areas with the
// rail (from 600) or the bottom bar (below 600).
Page {
    id: screen
    objectName: "mainNavigationScreen"

    padding: 0
    background: null

    MainNavigationModel {
        id: nav
        objectName: "mainNavigationModel"
        // The window's, also while the screen is made out of it.
        windowWidth: screen.ResponsiveHelper.windowWidth
        inWindow: screen.Window.window !== null
    }

    footer: Rectangle {
        objectName: "bottomNavigationBar"
        visible: shell.shown && nav.compact
        implicitHeight: visible ? 80 : 0
        color: Theme.color.menuBandColor

        Row {
            anchors.centerIn: parent
            Repeater {
                model: nav.compact ? nav.destinations : []
                delegate: NavigationDestination {
                    required property var modelData
                    objectName: "barDestination" + modelData.index
                    width: screen.width / Math.max(1, nav.destinations.length)
                    text: modelData.label
                    glyph: modelData.glyph
                    selected: modelData.index === nav.selectedIndex
                    onClicked: nav.select(modelData.index)
                }
            }
        }
    }

    Column {
        id: bootScreen
        objectName: "bootScreen"
        visible: !shell.shown
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 16

        BrandGlyph {
            anchors.horizontalCenter: parent.horizontalCenter
            height: 56
            width: height
        }
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: bootScreen.visible
        }
        Label {
            objectName: "bootLine"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: nav.bootLine
            font: Theme.text.bodyLarge
            color: Theme.color.onSurface
        }
        Label {
            objectName: "bootDetail"
            visible: text !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: nav.bootDetail
            font: Theme.text.bodyMedium
            color: Theme.color.onSurfaceVariant
        }
    }

    // The work areas are made in pieces between frames, out of the window, so the window keeps
    // drawing (and the boot screen's indicator turning) while they are built and draws nothing for
    // them. They are made while the boot still runs and replace the boot screen once it is ready and
    // the selected tab's page is in.
    OffstageLoader {
        id: shell
        readonly property bool shown: nav.ready && status === Loader.Ready && item !== null && item.pageShown
        anchors.fill: parent
        active: nav.workAreasWanted
        visible: shown
        sourceComponent: AppShell {
            readonly property bool pageShown: tabPages.ready
            objectName: "appShell"
            compact: nav.compact
            destinations: nav.destinations
            selectedIndex: nav.selectedIndex
            onSelected: index => nav.select(index)

            TabPages {
                id: tabPages
                objectName: "tabPages"
                anchors.fill: parent
                page: nav.selectedPage
            }
        }
    }
}
