import QtQuick
import QtQuick.Templates as T
import Sorvantik.Theme

// Top bars on the surface, without elevation or tint, also when content scrolls under them.
T.ToolBar {
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    padding: 4
    font: Theme.text.titleLarge

    background: Rectangle {
        implicitHeight: 64 + Theme.visualDensity * 4
        color: Theme.color.surface
    }
}
