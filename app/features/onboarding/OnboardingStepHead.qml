import QtQuick
import QtQuick.Controls
import Sorvantik.Theme

// The icon, heading and text at the top of a step.
Column {
    id: head

    property string glyph
    property string heading
    property string text
    property color glyphColor: Theme.color.primary

    width: parent ? parent.width : 0
    spacing: 12

    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        glyph: head.glyph
        size: 48
        color: head.glyphColor
    }
    Label {
        objectName: "stepHeading"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: head.heading
        textFormat: Text.PlainText
        font: Theme.text.headlineSmall
        color: Theme.color.onSurface
    }
    Label {
        width: parent.width
        visible: head.text.length > 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: head.text
        textFormat: Text.PlainText
        font: Theme.text.bodyMedium
        color: Theme.color.onSurfaceVariant
    }
}
