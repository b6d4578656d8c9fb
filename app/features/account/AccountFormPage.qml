import QtQuick
import QtQuick.Controls
import Sorvantik.Theme

// The frame of the account screens: an optional centred title bar, the brand head and one
// column of at most `maxWidth`, centred, that scrolls when space is short.
Page {
    id: page

    property string barTitle: ""
    property bool brandHead: true
    property real maxWidth: 600
    default property alias content: column.data

    // The page takes the focus its host gives it and hands it to the field that asked for it.
    focus: true
    background: Rectangle { color: Theme.color.surface }

    header: ToolBar {
        visible: page.barTitle.length > 0
        height: visible ? implicitHeight : 0
        Label {
            objectName: "accountBarTitle"
            anchors.centerIn: parent
            text: page.barTitle
            textFormat: Text.PlainText
            font: Theme.text.titleLarge
            color: Theme.color.onSurface
        }
    }

    Flickable {
        id: scroller
        objectName: "accountFormScroller"
        anchors.fill: parent
        contentWidth: width
        // Below the brand head: its height counts too, or the last control cannot be scrolled to.
        contentHeight: column.y + column.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        BrandHeader {
            id: brand
            visible: page.brandHead
            y: 24
            anchors.horizontalCenter: parent.horizontalCenter
        }

        Column {
            id: column
            x: (scroller.width - width) / 2
            y: page.brandHead ? brand.y + brand.height : 24
            width: Math.min(scroller.width, page.maxWidth) - 48
            spacing: 16
        }
    }
}
