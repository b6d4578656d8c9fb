import QtQuick
import Sorvantik.Router

// What the router shows: its top-level pages, the work-area shell among them.
Item {
    RouterViewModel {
        id: model
    }

    RouterStack {
        objectName: "routerTopStack"
        anchors.fill: parent
        stack: model.stack
    }
}
