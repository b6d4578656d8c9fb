import QtQuick
import QtQuick.Controls
import Sorvantik.Theme

// The button of destructive actions: a text button in the error colour, its label bold on one
// line, cut with an ellipsis when too long, optionally after an icon. Disabled like any button
// when it cannot act.
Button {
    id: control

    property string label
    // An icon's glyph text before the label; none when empty.
    property string glyph

    flat: true
    text: label

    readonly property color tint: control.enabled ? Theme.color.error : Qt.alpha(Theme.color.onSurface, 0.38)

    contentItem: Item {
        id: face
        readonly property real iconSpace: control.glyph !== "" ? 26 : 0
        // Sizes from the label's metrics, never from the caption: the caption's size follows the
        // face's width, and measuring it back would loop.
        implicitWidth: iconSpace + Math.ceil(metrics.advanceWidth)
        implicitHeight: Math.max(Math.ceil(metrics.height), 18)

        TextMetrics {
            id: metrics
            font: caption.font
            text: control.label
        }
        // Icon and label together, centred, as wide as the face allows.
        Item {
            width: Math.min(face.implicitWidth, face.width)
            height: face.height
            x: Math.round((face.width - width) / 2)

            AppIcon {
                objectName: "destructiveIcon"
                visible: control.glyph !== ""
                anchors.verticalCenter: parent.verticalCenter
                glyph: control.glyph
                size: 18
                color: control.tint
            }
            Text {
                id: caption
                x: face.iconSpace
                width: Math.max(0, parent.width - x)
                anchors.verticalCenter: parent.verticalCenter
                text: control.label
                textFormat: Text.PlainText
                font.family: Theme.text.labelLarge.family
                font.pixelSize: Theme.text.labelLarge.pixelSize
                font.bold: true
                color: control.tint
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
