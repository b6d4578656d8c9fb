import QtQuick
import Sorvantik.Router

// A work screen reopened after an unlock: the loading page until its data is there, then the
// screen the model built.
Item {
    objectName: "routerResumeResolver"

    ResumeResolverModel {
        id: model
    }

    LoadingPage {
        anchors.fill: parent
        visible: model.resolvedPage === null
    }

    PageHost {
        anchors.fill: parent
        page: model.resolvedPage
    }
}
