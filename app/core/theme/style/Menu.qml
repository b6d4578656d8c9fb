import QtQuick
import QtQuick.Templates as T
import Sorvantik.Theme

// Menus on the surface container with small rounded corners; a hairline sets them off from a
// ground of the same tone.
T.Menu {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    margins: 0
    verticalPadding: 8
    font: Theme.text.bodyLarge

    delegate: MenuItem {}

    contentItem: ListView {
        implicitHeight: contentHeight
        model: control.contentModel
        interactive: Window.window ? contentHeight + control.topPadding + control.bottomPadding > Window.window.height
                                   : false
        clip: true
        currentIndex: control.currentIndex
        boundsBehavior: Flickable.StopAtBounds
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 48
        radius: 4
        color: Theme.color.surfaceContainer
        border.width: 1
        border.color: Theme.color.outlineVariant
    }

    T.Overlay.modal: Rectangle {
        color: Qt.alpha(Theme.color.scrim, 0.32)
    }

    T.Overlay.modeless: Rectangle {
        color: "transparent"
    }
}
