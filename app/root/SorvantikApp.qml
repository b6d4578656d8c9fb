import QtQuick
import QtQuick.Controls
import Sorvantik.Keyboard
import Sorvantik.Root
import Sorvantik.Router
import Sorvantik.Theme
import Sorvantik.Toast

// The root view: paints with the Theme its model feeds (a change of mode or accent fades over
// 200 ms) and places the router's pages inside its wrappers, outermost first.
Pane {
    id: view

    padding: 0
    locale: Qt.locale(app.localeName)
    font: Theme.text.bodyMedium

    // Controls the app's style leaves to Basic read the palette.
    palette.window: Theme.color.surface
    palette.base: Theme.color.surfaceContainerHighest
    palette.windowText: Theme.color.onSurface
    palette.text: Theme.color.onSurface
    palette.buttonText: Theme.color.onSurface
    palette.button: Theme.color.surfaceContainerHigh
    palette.highlight: Theme.color.primary
    palette.highlightedText: Theme.color.onPrimary

    background: Rectangle {
        color: Theme.color.surface
    }

    SorvantikAppModel {
        id: app
        objectName: "sorvantikAppModel"
        theme: Theme
        windowWidth: view.width
        windowHeight: view.height
    }

    PaperGround {
        objectName: "paperGround"
        anchors.fill: parent
        FocusVisibility {
            anchors.fill: parent
            ToastLayer {
                anchors.fill: parent
                SwUpdateNotice {
                    anchors.fill: parent
                    LockLifecycleGate {
                        anchors.fill: parent
                        SessionScope {
                            anchors.fill: parent
                            RouterView {
                                anchors.fill: parent
                            }
                        }
                    }
                }
            }
        }
    }
}
