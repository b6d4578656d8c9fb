import QtQuick
import QtQuick.Templates as T
import Sorvantik.Keyboard
import Sorvantik.Theme

// Raised (highlighted) buttons in the primary colour with bold 16-pixel text, flat ones as text
// buttons; no elevation. Enter and Return press a focused button like Space does.
T.Button {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 8
    horizontalPadding: 16 + Theme.visualDensity * 2
    spacing: 8
    font: control.highlighted ? Theme.text.primaryButton : Theme.text.labelLarge

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    // Below a banner action scope a filled button takes its colours from the inherited palette.
    readonly property bool inBannerScope: {
        for (let item = control.parent; item; item = item.parent) {
            if (item.swapsButtonColors === true)
                return true
        }
        return false
    }
    readonly property color fill: inBannerScope ? control.palette.button : Theme.color.primary
    readonly property color foreground: !control.enabled ? Qt.alpha(Theme.color.onSurface, 0.38)
                                        : control.highlighted ? (inBannerScope ? control.palette.buttonText
                                                                               : Theme.color.onPrimary)
                                        : Theme.color.primary

    icon.width: 18
    icon.height: 18
    icon.color: foreground

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.foreground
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
        implicitWidth: 64
        implicitHeight: Theme.controlHeight
        radius: height / 2
        color: !control.highlighted ? (control.down ? Theme.color.focusWash
                                       : control.hovered || keyboardRing.ringVisible ? Theme.color.hoverTint : "transparent")
               : !control.enabled ? Qt.alpha(Theme.color.onSurface, 0.12)
               : control.down ? Qt.darker(control.fill, 1.15)
               : control.hovered ? Qt.lighter(control.fill, 1.08) : control.fill
        border.width: keyboardRing.ringVisible ? 2 : 0
        border.color: control.highlighted ? Theme.color.onPrimaryContainer : Theme.color.primary
    }
}
