import QtQuick
import QtQuick.Controls
import Sorvantik.Theme

// The button of destructive actions: a text button in the error colour, its label bold on one
// line, cut with an ellipsis when too long. Disabled like any button when it cannot act.
Button {
    id: control

    property string label

    flat: true
    text: label

    contentItem: Text {
        text: control.label
        textFormat: Text.PlainText
        font.family: Theme.text.labelLarge.family
        font.pixelSize: Theme.text.labelLarge.pixelSize
        font.bold: true
        color: control.enabled ? Theme.color.error : Qt.alpha(Theme.color.onSurface, 0.38)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
