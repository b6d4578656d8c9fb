import QtQuick
import Sorvantik.Providers

// The scope of the root container, set by the start-up sequence; the root view lives in it.
ProviderScope {
    objectName: "sorvantikRoot"

    SorvantikApp {
        anchors.fill: parent
    }
}
