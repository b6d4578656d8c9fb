import QtQuick
import QtQuick.Controls
import Sorvantik.Theme

// A button of a quick-grading screen's bottom bar: its text with an icon before it, or after it
// (`glyphAfter`) for the forward arrow.
Button {
    id: button

    property string glyph
    property bool glyphAfter: false
    property string tooltip

    Accessible.name: text
    ToolTip.visible: hovered && tooltip.length > 0
    ToolTip.text: tooltip

    contentItem: Row {
        spacing: 8
        layoutDirection: button.glyphAfter ? Qt.RightToLeft : Qt.LeftToRight

        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: button.glyph
            size: 18
            color: button.foreground
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textFormat: Text.PlainText
            font: button.font
            color: button.foreground
        }
    }
}
