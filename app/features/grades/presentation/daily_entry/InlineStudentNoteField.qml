import QtQuick
import QtQuick.Controls
import Sorvantik.Theme

// The optional note of a student's day: one to four lines, filled, no border line. The owner
// keeps the text and hears each edit through `onEdited(text)`.
TextArea {
    id: field
    objectName: "inlineStudentNoteField"

    property string hint
    property string glyph
    property var onEdited: null

    leftPadding: 44
    topPadding: 14
    placeholderText: ""
    inputMethodHints: Qt.ImhMultiLine
    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.PlainText
    implicitHeight: Math.min(Math.max(contentHeight, fontMetrics.height) + topPadding + bottomPadding,
                             4 * fontMetrics.height + topPadding + bottomPadding)

    onTextChanged: {
        if (typeof field.onEdited === "function")
            field.onEdited(text)
    }

    FontMetrics {
        id: fontMetrics
        font: field.font
    }

    Text {
        objectName: "inlineStudentNoteHint"
        x: field.leftPadding
        y: field.topPadding
        visible: field.length === 0 && field.preeditText.length === 0
        text: field.hint
        textFormat: Text.PlainText
        font: field.font
        color: Theme.color.onSurfaceVariant
    }

    AppIcon {
        x: 14
        y: field.topPadding
        glyph: field.glyph
        size: 20
        color: Theme.color.onSurfaceVariant
    }

    background: Rectangle {
        radius: 12
        color: Theme.color.surfaceContainer
    }
}
