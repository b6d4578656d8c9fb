import QtQuick
import QtQuick.Controls
import Sorvantik.Widgets

// A page without content yet: an empty page with the loading indicator as its body.
Page {
    objectName: "routerLoadingPage"

    LoadingState {
        anchors.fill: parent
    }
}
