import QtQuick
import QtQml.Models
import Sorvantik.Widgets

// The status bars of the work area above the page: the window's top inset is applied once, by
// the first bar that shows, or by the page when none shows.
Item {
    id: column

    // BannerEntry items, from top to bottom.
    default property alias banners: bars.data
    property Item body
    readonly property var entries: {
        const found = []
        for (let i = 0; i < bars.children.length; ++i) {
            if (bars.children[i].shown !== undefined)
                found.push(bars.children[i])
        }
        return found
    }
    readonly property var insets: WidgetRules.bannerInsets(entries.map(entry => entry.shown))
    readonly property real bodyTopInset: insets.bodyKeepsTop ? SafeAreaInsets.top : 0

    Column {
        id: bars
        width: column.width
    }
    Instantiator {
        model: column.entries
        delegate: Binding {
            target: modelData
            property: "keepsTop"
            value: column.insets.entryKeepsTop[index] === true
        }
    }
    Item {
        id: bodySlot
        objectName: "bodySlot"
        y: bars.height
        width: column.width
        height: column.height - bars.height
    }
    function placeBody() {
        if (!body)
            return
        body.parent = bodySlot
        body.x = 0
        body.y = Qt.binding(() => column.bodyTopInset)
        body.width = Qt.binding(() => bodySlot.width)
        body.height = Qt.binding(() => bodySlot.height - column.bodyTopInset)
    }
    onBodyChanged: placeBody()
    Component.onCompleted: placeBody()
}
