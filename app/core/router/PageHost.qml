import QtQuick
import Sorvantik.Router

// One page of a stack: loads the page's component; the component's view-models find the page
// (location and typed argument) through this host.
RoutePageHost {
    id: host

    Loader {
        anchors.fill: parent
        source: host.page ? host.page.source : ""
    }
}
