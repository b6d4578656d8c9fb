import QtQuick
import Sorvantik.Router

// The shell's own stack of "/dashboard" and its work screens.
RouterStack {
    objectName: "routerShellStack"
    stack: link.page ? link.page.childStack : null

    RoutePageLink {
        id: link
    }
}
