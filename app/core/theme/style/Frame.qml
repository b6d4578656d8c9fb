import QtQuick
import QtQuick.Templates as T
import Sorvantik.Theme

// A card: the low surface container, corners of 12, no elevation or tint; a hairline in the dark
// theme, content clipped to the corners.
T.Frame {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    padding: 16
    clip: true

    background: Rectangle {
        radius: Theme.cardRadius
        color: Theme.color.surfaceContainerLow
        border.width: Theme.cardHairlineWidth
        border.color: Theme.color.cardHairline
        antialiasing: true
    }
}
