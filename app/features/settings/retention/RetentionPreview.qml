import QtQuick
import QtQuick.Controls
import Sorvantik.Theme

// What the selected period would delete now, and the note on longer duties while a period is
// selected. Shows only what it is given.
Column {
    id: preview
    objectName: "retentionPreview"

    property string text
    property string note
    property string infoGlyph

    spacing: 8

    Label {
        objectName: "retentionPreviewText"
        width: preview.width
        text: preview.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.text.bodyMedium
        color: Theme.color.onSurface
    }
    Row {
        visible: preview.note !== ""
        width: preview.width
        spacing: 8
        AppIcon {
            id: icon
            glyph: preview.infoGlyph
            size: 16
            color: Theme.color.onSurfaceVariant
        }
        Label {
            objectName: "retentionPreviewNote"
            width: preview.width - icon.width - 8
            text: preview.note
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.text.bodySmall
            color: Theme.color.onSurfaceVariant
        }
    }
}
