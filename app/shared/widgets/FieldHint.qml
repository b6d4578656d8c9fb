import QtQuick
import Sorvantik.Theme

// Example lines inside a multi-line field while it is empty; the field's placeholder stays its
// label. A child of the field.
Text {
    id: hint

    property TextEdit field: parent as TextEdit

    x: field ? field.leftPadding : 0
    y: field ? field.topPadding : 0
    width: field ? field.width - field.leftPadding - field.rightPadding : implicitWidth
    visible: field !== null && field.length === 0 && field.preeditText.length === 0
    font: field ? field.font : Theme.text.bodyLarge
    color: Theme.color.onSurfaceVariant
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
}
