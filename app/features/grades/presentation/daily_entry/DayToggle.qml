import QtQuick
import QtQuick.Controls
import Sorvantik.Keyboard
import Sorvantik.Theme

// One day toggle of the grading form: the pair's container colour with a half-strong border
// when on, the surface container with muted text when off. A button with its on-state for
// assistive technology.
AbstractButton {
    id: toggle

    property bool on: false
    property string glyph
    property color container
    property color foreground

    implicitHeight: Math.max(56, contentItem.implicitHeight + topPadding + bottomPadding)
    padding: 8

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: on

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    KeyboardFocusBuilder {
        id: toggleFocus
        focusItem: toggle
    }

    contentItem: Column {
        spacing: 2
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: toggle.glyph
            size: 20
            color: toggle.on ? toggle.foreground : Theme.color.onSurfaceVariant
        }
        Text {
            width: parent.width
            text: toggle.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            wrapMode: Theme.fontFactor >= 1.3 ? Text.Wrap : Text.NoWrap
            maximumLineCount: Theme.fontFactor >= 1.3 ? 2 : 1
            font.family: Theme.text.labelSmall.family
            font.pixelSize: Theme.text.labelSmall.pixelSize
            font.weight: Font.DemiBold
            color: toggle.on ? toggle.foreground : Theme.color.onSurfaceVariant
        }
    }

    background: Rectangle {
        radius: 12
        color: toggle.on ? toggle.container : Theme.color.surfaceContainer
        border.width: toggleFocus.ringVisible ? Theme.focusRingWidth : 2
        border.color: toggleFocus.ringVisible ? Theme.color.focusRing
                      : toggle.on ? Qt.alpha(toggle.foreground, 0.5) : "transparent"
        Behavior on color { ColorAnimation { duration: 200 } }
    }
}
