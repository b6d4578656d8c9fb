import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Utils

// The text and the two ways to end the link; each closes the dialog with its choice.
Column {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    spacing: 8

    component Choice: ItemDelegate {
        id: choice

        property string glyph
        property color glyphColor: Theme.color.onSurface
        property string title
        property string subtitle

        width: content.width
        Accessible.name: title
        contentItem: Row {
            spacing: 16
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: choice.glyph
                color: choice.glyphColor
            }
            Column {
                width: choice.availableWidth - 40
                Label {
                    width: parent.width
                    text: choice.title
                    textFormat: Text.PlainText
                    font: Theme.text.bodyLarge
                    color: Theme.color.onSurface
                }
                Label {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: choice.subtitle
                    textFormat: Text.PlainText
                    font: Theme.text.bodySmall
                    color: Theme.color.onSurfaceVariant
                }
            }
        }
    }

    Label {
        width: content.width
        wrapMode: Text.WordWrap
        text: content.model ? content.model.text : ""
        textFormat: Text.PlainText
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
    Choice {
        objectName: "untisDisconnectKeep"
        glyph: content.model ? content.model.linkOffGlyph : ""
        title: content.model ? content.model.keepTitle : ""
        subtitle: content.model ? content.model.keepSubtitle : ""
        onClicked: content.dialog.close("nurTrennen")
    }
    Choice {
        objectName: "untisDisconnectDelete"
        glyph: content.model ? content.model.linkOffGlyph : ""
        glyphColor: Theme.color.error
        title: content.model ? content.model.deleteTitle : ""
        subtitle: content.model ? content.model.deleteSubtitle : ""
        onClicked: content.dialog.close("planLoeschen")
    }
}
