import QtQuick
import Sorvantik.Theme
import Sorvantik.Keyboard
import Sorvantik.Widgets

// One round swatch, centred in a tap target of at least 48 × 48: a plain colour or, with
// `gradient` (colours once around the circle), the hue circle. Selected, it carries a ring in the
// text colour and a check mark; otherwise its icon, if any.
Item {
    id: swatch

    property color color: "transparent"
    // Colours of a sweep gradient, used instead of `color` when not empty.
    property var gradient: []
    property bool selected: false
    property string label
    property var onTap: null
    // A glyph text.
    property string icon
    property real size: 36

    // Not "onGradient": QML would read a name beginning with "on" as a signal handler.
    readonly property bool hueCircle: gradient.length > 0

    implicitWidth: Math.max(48, size)
    implicitHeight: Math.max(48, size)
    activeFocusOnTab: true

    function press() {
        if (typeof swatch.onTap === "function")
            swatch.onTap()
    }

    Accessible.role: Accessible.Button
    Accessible.name: swatch.label
    Accessible.checkable: true
    Accessible.checked: swatch.selected
    Accessible.onPressAction: swatch.press()
    Keys.onSpacePressed: swatch.press()
    Keys.onReturnPressed: swatch.press()
    Keys.onEnterPressed: swatch.press()

    ColorSwatchModel {
        id: rules
        color: swatch.color
        hueCircle: swatch.hueCircle
    }
    KeyboardFocusBuilder {
        id: focusRing
        focusItem: swatch
    }

    // The ink response.
    Rectangle {
        anchors.centerIn: parent
        width: 2 * (8 + swatch.size / 2)
        height: width
        radius: width / 2
        color: tap.pressed ? Theme.color.focusWash
               : hover.hovered || focusRing.ringVisible ? Theme.color.hoverTint : "transparent"
    }
    SoftShadow {
        x: disc.x - blur
        y: disc.y + 2 - blur
        width: swatch.size + 2 * blur
        height: swatch.size + 2 * blur
        radius: swatch.size / 2
        blur: 4
        color: Qt.rgba(0, 0, 0, 0.1)
    }
    GradientPaint {
        id: disc
        objectName: "swatchDisc"
        anchors.centerIn: parent
        width: swatch.size
        height: swatch.size
        radius: swatch.size / 2
        sweep: true
        colors: swatch.hueCircle ? swatch.gradient : [swatch.color]
    }
    Rectangle {
        objectName: "swatchRing"
        anchors.fill: disc
        visible: swatch.selected
        radius: width / 2
        color: "transparent"
        border.width: 3
        border.color: Theme.color.onSurface
    }
    AppIcon {
        objectName: "swatchCheck"
        anchors.centerIn: disc
        visible: swatch.selected
        glyph: rules.checkGlyph
        size: swatch.size / 2
        color: rules.checkColor
    }
    AppIcon {
        objectName: "swatchIcon"
        anchors.centerIn: disc
        visible: !swatch.selected && swatch.icon !== ""
        glyph: swatch.icon
        size: swatch.size / 2
        color: rules.checkColor
    }

    HoverHandler { id: hover }
    // An exclusive grab on press: in a modal dialog the tap must not also reach what lies below.
    TapHandler {
        id: tap
        gesturePolicy: TapHandler.WithinBounds
        onTapped: swatch.press()
    }
}
