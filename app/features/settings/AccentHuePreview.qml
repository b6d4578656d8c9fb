import QtQuick
import QtQuick.Controls
import Sorvantik.Settings
import Sorvantik.Theme

// The hue dialog's preview of an accent: its light and dark variants side by side, centred.
Item {
    id: preview

    property real hue
    property color hueColor
    // The AccentHuePreviewModel.
    property var model: null

    implicitWidth: variants.implicitWidth
    implicitHeight: variants.implicitHeight

    Row {
        id: variants
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 32

        Repeater {
            model: preview.model ? [
                { label: preview.model.lightLabel, color: preview.model.lightFor(preview.hue) },
                { label: preview.model.darkLabel, color: preview.model.darkFor(preview.hue) }
            ] : []

            Column {
                id: variant
                required property var modelData
                spacing: 6

                Rectangle {
                    objectName: "accentVariant"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 48
                    height: 48
                    radius: 24
                    color: variant.modelData.color
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: variant.modelData.label
                    textFormat: Text.PlainText
                    font: Theme.text.labelMedium
                    color: Theme.color.onSurfaceVariant
                }
            }
        }
    }
}
