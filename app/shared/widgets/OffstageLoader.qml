import QtQuick
import Sorvantik.Utils

// An asynchronous loader whose item is made out of the window, in the place's size, and goes in
// once complete: a hidden item being made inside the window has it drawn again with every piece,
// though nothing of it is seen. The item's view-models find their scope through the loader's owner.
Item {
    id: place

    property alias active: loader.active
    property alias sourceComponent: loader.sourceComponent
    readonly property alias status: loader.status
    readonly property alias item: loader.item

    signal loaded()

    Offstage {
        id: offstage
    }

    Loader {
        id: loader
        parent: loader.status === Loader.Ready ? place : offstage
        width: place.width
        height: place.height
        asynchronous: true
        onLoaded: place.loaded()
    }
}
