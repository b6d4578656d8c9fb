import QtQuick
import Sorvantik.Router

// A work screen reopened after an unlock: the loading page until its data is there, then the
// screen the model built.
Item {
    objectName: "routerResumeResolver"

    ResumeResolverModel {
        id: model
    }

    // Also while the resolved screen is being made.
    LoadingPage {
        anchors.fill: parent
        visible: !resolved.pagesReady
    }

    PageHost {
        id: resolved
        anchors.fill: parent
        visible: pagesReady
        page: model.resolvedPage
    }
}
