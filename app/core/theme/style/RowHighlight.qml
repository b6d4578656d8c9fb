import QtQuick
import Sorvantik.Theme

// The ground of a row in a list, menu or dropdown: the secondary container under the highlighted
// entry, a tint while pointed at or pressed, nothing otherwise. Every text colour the rows use
// (on-surface, on-secondary-container) reads on each of these in both themes.
Rectangle {
    required property Item control

    implicitWidth: 112
    implicitHeight: Math.max(48 + Theme.visualDensity * 4, 40)
    color: control.highlighted ? Theme.color.secondaryContainer
           : control.down ? Theme.color.focusWash
           : control.hovered || control.visualFocus ? Theme.color.hoverTint : "transparent"
}
