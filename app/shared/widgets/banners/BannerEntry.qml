import QtQuick
import Sorvantik.Widgets

// One status bar of a BannerInsetColumn: `shown` says whether it shows anything now. The column
// decides whether it keeps the top safe-area inset.
Item {
    id: entry

    property bool shown: false
    property bool keepsTop: true
    readonly property real topInset: shown && keepsTop ? SafeAreaInsets.top : 0
    default property alias content: holder.data

    width: parent ? parent.width : 0
    implicitHeight: shown ? topInset + holder.childrenRect.height : 0
    visible: shown

    Item {
        id: holder
        y: entry.topInset
        width: entry.width
        height: entry.height - entry.topInset
    }
}
