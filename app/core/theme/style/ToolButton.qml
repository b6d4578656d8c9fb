import QtQuick
import QtQuick.Templates as T
import Sorvantik.Keyboard
import Sorvantik.Theme

T.ToolButton {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 8
    font: Theme.text.labelLarge

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.enabled ? Theme.color.onSurfaceVariant : Qt.alpha(Theme.color.onSurface, 0.38)
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    // The ring shows while the keyboard is used: a click hides it, the focus stays (FocusHighlight).
    KeyboardFocusBuilder {
        id: keyboardRing
        focusItem: control
    }

    background: Rectangle {
        implicitWidth: Theme.controlHeight
        implicitHeight: Theme.controlHeight
        radius: height / 2
        color: control.down ? Theme.color.focusWash : control.hovered ? Theme.color.hoverTint : "transparent"
        border.width: keyboardRing.ringVisible ? 2 : 0
        border.color: Theme.color.primary
    }
}
