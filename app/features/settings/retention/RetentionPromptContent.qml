import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Utils

// A retention prompt's text and, for the announcement, its muted note.
Column {
    id: content
    objectName: "retentionPromptContent"

    property DialogFrameModel dialog: null
    // A RetentionPromptModel.
    property var model: null

    spacing: 12

    Label {
        objectName: "retentionPromptMessage"
        width: content.width
        text: content.model.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.text.bodyMedium
        color: Theme.color.onSurface
    }
    Label {
        objectName: "retentionPromptNote"
        visible: text !== ""
        width: content.width
        text: content.model.note
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
}
