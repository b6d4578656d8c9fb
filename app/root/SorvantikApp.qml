import QtQuick
import QtQuick.Controls.Basic
import Sorvantik.Root

// The root view: paints with the theme of its container (a change fades over the model's
// duration) and places every page inside its wrappers, outermost first.
Pane {
    id: view

    padding: 0
    locale: Qt.locale(app.localeName)
    font.pixelSize: Math.round(14 * app.fontScale)

    property color windowColor: app.windowColor
    property color textColor: app.textColor
    property color accentColor: app.accentColor
    Behavior on windowColor { ColorAnimation { duration: app.themeChangeDuration } }
    Behavior on textColor { ColorAnimation { duration: app.themeChangeDuration } }
    Behavior on accentColor { ColorAnimation { duration: app.themeChangeDuration } }

    palette.window: windowColor
    palette.base: windowColor
    palette.windowText: textColor
    palette.text: textColor
    palette.buttonText: textColor
    palette.highlight: accentColor

    SorvantikAppModel {
        id: app
        objectName: "sorvantikAppModel"
        windowWidth: view.width
        windowHeight: view.height
    }

    PaperGround {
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
                            Label {
                                anchors.centerIn: parent
                                text: app.title
                                font.pixelSize: Math.round(28 * app.fontScale)
                            }
                        }
                    }
                }
            }
        }
    }
}
