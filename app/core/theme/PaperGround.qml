import QtQuick
import Sorvantik.Theme

// The page on the paper ground: in the light theme a grain layer lies behind it (the page's own
// background is transparent there); the dark theme has none.
Item {
    id: ground

    default property alias content: holder.data

    Loader {
        objectName: "paperGrainLayer"
        anchors.fill: parent
        active: !Theme.dark
        sourceComponent: PaperGrain {
            ground: Theme.paperColor
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.color.pageBackground
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
