import QtQuick
import QtQuick.Templates as T
import Sorvantik.Keyboard
import Sorvantik.Theme

// The floating action button: primary ground, on-primary glyph, no elevation.
T.RoundButton {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 12
    font: Theme.text.labelLarge
    radius: 16

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Text {
        text: control.text
        font: control.font
        color: Theme.color.onPrimary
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
        implicitWidth: 56
        implicitHeight: 56
        radius: control.radius
        color: control.down ? Qt.darker(Theme.color.primary, 1.15) : Theme.color.primary
        border.width: keyboardRing.ringVisible ? 2 : 0
        border.color: Theme.color.onPrimaryContainer
    }
}
