import QtQuick
import Sorvantik.Classes
import Sorvantik.Theme
import Sorvantik.Widgets

// The hue dialog's preview: the class card in the slider's hue, to the whole degree.
Item {
    id: preview

    property real hue
    property color hueColor
    // The ClassColorPickerModel.
    property var model: null

    implicitWidth: 260
    implicitHeight: card.implicitHeight

    ClassAccentCard {
        id: card
        objectName: "huePreviewCard"
        width: Math.min(260, preview.width)
        anchors.horizontalCenter: parent.horizontalCenter
        title: preview.model ? preview.model.previewTitle : ""
        accent: Theme.classAccent(Math.round(preview.hue) % 360)
        showStripe: true
        titleSize: 14
        padding: 12
        enabled: false
    }
}
