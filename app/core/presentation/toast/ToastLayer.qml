import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Toast
import Sorvantik.Utils

// Draws its content and, in the window's overlay above every page, dialog and sheet, the
// current toast. A pill without an action takes no input; with one, only its button does.
Item {
    id: layer

    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }

    ToastLayerModel {
        id: toast
        objectName: "toastLayerModel"
        theme: Theme
    }

    Component.onCompleted: Qt.callLater(toast.layerReady)

    // A popup of its own, stacked above every other popup; it takes input only while its toast
    // has an action (a disabled popup lets every click through to what lies below).
    Popup {
        id: plane
        parent: layer.Window.window ? layer.Window.window.Overlay.overlay : layer
        z: 1000000
        modal: false
        dim: false
        focus: false
        closePolicy: Popup.NoAutoClose
        enabled: toast.hasAction
        padding: 0
        background: null
        visible: pill.opacity > 0
        x: pill.ResponsiveHelper.windowClass === "compact" ? (parent.width - width) / 2 : parent.width - width - 24
        y: parent.height - height - toast.bottomGap(pill.ResponsiveHelper.windowClass) + pill.lift
        width: Math.min(400, parent.width - 32)
        height: pill.implicitHeight

        contentItem: Rectangle {
            id: pill
            objectName: "toastPill"

            property real lift: 0
            property int lastAppearance: 0

            opacity: 0
            implicitHeight: row.implicitHeight + 20
            radius: 24
            color: toast.background

            Accessible.role: Accessible.AlertMessage
            Accessible.name: toast.message
            Row {
                id: row
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: pill.width - 24
                spacing: 12

                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: toast.icon
                    size: 20
                    color: toast.foreground
                }
                Label {
                    objectName: "toastMessage"
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.width - 32 - (action.visible ? action.width + 12 : 0)
                    text: toast.message
                    color: toast.foreground
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
                Button {
                    id: action
                    objectName: "toastAction"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: toast.hasAction
                    flat: true
                    text: toast.actionLabel
                    font.bold: true
                    // On the toast's own colour, not the style's primary (blue on green reads badly).
                    contentItem: Text {
                        objectName: "toastActionLabel"
                        text: action.text
                        textFormat: Text.PlainText
                        font: action.font
                        color: toast.foreground
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: toast.pressAction()
                }
            }

            ParallelAnimation {
                id: appear
                NumberAnimation { target: pill; property: "opacity"; from: 0; to: 1; duration: 180; easing.type: Easing.OutCubic }
                NumberAnimation { target: pill; property: "lift"; from: 12; to: 0; duration: 180; easing.type: Easing.OutCubic }
            }
            NumberAnimation {
                id: disappear
                target: pill
                property: "opacity"
                to: 0
                duration: 250
                easing.type: Easing.InCubic
            }

            Connections {
                target: toast
                function onToastChanged() {
                    if (toast.shown && pill.lastAppearance !== toast.appearances) {
                        pill.lastAppearance = toast.appearances
                        disappear.stop()
                        appear.restart()
                    } else if (!toast.shown) {
                        appear.stop()
                        disappear.restart()
                    }
                }
            }
        }
    }
}
