import QtQuick
import QtQuick.Templates as T
import Sorvantik.Keyboard
import Sorvantik.Theme

// A segment of a segmented button: primary with on-primary text when selected, transparent with
// on-surface text otherwise.
T.TabButton {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 8
    horizontalPadding: 12
    font: Theme.text.labelLarge

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.checked ? Theme.color.onPrimary : Theme.color.onSurface
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    // The ring shows while the keyboard is used: a click hides it, the focus stays (FocusHighlight).
    KeyboardFocusBuilder {
        id: keyboardRing
        focusItem: control
    }

    background: Rectangle {
        implicitHeight: Theme.controlHeight
        radius: height / 2
        color: control.checked ? Theme.color.primary : control.hovered ? Theme.color.hoverTint : "transparent"
        border.width: keyboardRing.ringVisible ? 2 : 0
        border.color: Theme.color.primary
    }
}
