import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme

// Covers the window while an action runs: a spinner alone, or a card with the spinner above the
// message. Neither Escape nor a tap outside removes it.
Popup {
    id: overlay

    property string message
    property bool showsCard: false

    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: showsCard ? 24 : 0
    x: Math.round(((parent ? parent.width : 0) - width) / 2)
    y: Math.round(((parent ? parent.height : 0) - height) / 2)

    background: Rectangle {
        visible: overlay.showsCard
        radius: Theme.cardRadius
        color: Theme.color.surfaceContainerHigh
    }

    Overlay.modal: Rectangle {
        color: Qt.alpha(Theme.color.scrim, 0.32)
    }

    contentItem: ColumnLayout {
        objectName: "progressOverlay"
        spacing: 16
        BusyIndicator {
            objectName: "progressIndicator"
            Layout.alignment: Qt.AlignHCenter
            running: overlay.visible
        }
        Label {
            objectName: "progressMessage"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 320
            visible: overlay.showsCard
            text: overlay.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Theme.text.bodyMedium
            color: Theme.color.onSurface
        }
    }
}
