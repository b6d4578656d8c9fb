import QtQuick
import Sorvantik.Router

// One page of a stack: loads the page's component (with the properties it was pushed with); the
// component's view-models find the page (location and typed argument) through this host.
RoutePageHost {
    id: host

    property bool completed: false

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
    }
}
