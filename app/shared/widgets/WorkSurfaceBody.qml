import QtQuick
import Sorvantik.Widgets

// The body of a work screen inside the window's safe area: never the top inset (the bars above
// take it), the bottom one only when `bottomInset` is set.
Item {
    id: body

    property bool bottomInset: false
    default property alias content: inner.data

    implicitWidth: inner.childrenRect.width + SafeAreaInsets.left + SafeAreaInsets.right
    implicitHeight: inner.childrenRect.height + (bottomInset ? SafeAreaInsets.bottom : 0)

    Item {
        id: inner
        objectName: "workSurfaceInner"
        anchors.fill: parent
        anchors.leftMargin: SafeAreaInsets.left
        anchors.rightMargin: SafeAreaInsets.right
        anchors.bottomMargin: body.bottomInset ? SafeAreaInsets.bottom : 0
    }
}
