import QtQuick
import Sorvantik.Router

// One page of a stack: makes the page's component (with the properties it was pushed with) in
// pieces between frames; the component's view-models find the page (location and typed argument)
// through this host.
RoutePageHost {
    id: host

    property bool completed: false
    // The page is made, and so is whatever its own stack shows (the shell's "pagesReady"); a page
    // that did not load counts as made, with nothing in it.
    readonly property bool pagesReady: (loader.status === Loader.Ready
                                        && (!loader.item || loader.item.pagesReady !== false))
                                       || loader.status === Loader.Error

    function load() {
        if (host.page)
            loader.setSource(host.page.source, host.page.properties)
        else
            loader.source = ""
    }
    onPageChanged: {
        if (completed)
            load()
    }
    Component.onCompleted: {
        completed = true
        load()
    }

    // Gives the page the focus it asked for while it was made: a page made for a replace is not
    // yet in the window then, and the window keeps the focus where it was.
    function refocus() {
        loader.forceActiveFocus()
    }

    Loader {
        id: loader
        anchors.fill: parent
        asynchronous: true
        focus: true
    }
}
