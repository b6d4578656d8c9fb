import QtQuick
import Sorvantik.Utils
import Sorvantik.Widgets

// The hue dialog's content: the caller's preview at the current hue, 24 above the slider.
Column {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    spacing: 24

    Loader {
        id: preview
        objectName: "huePreview"
        width: content.width
        Component.onCompleted: {
            if (content.model && content.model.previewSource.toString().length > 0)
                setSource(content.model.previewSource, { model: content.model.previewModel })
        }
        Binding {
            target: preview.item
            property: "hue"
            value: content.model ? content.model.hue : 0
            when: preview.item !== null
        }
        Binding {
            target: preview.item
            property: "hueColor"
            value: content.model ? content.model.hueColor : "transparent"
            when: preview.item !== null
        }
    }

    HueSlider {
        objectName: "hueSlider"
        width: content.width
        hue: content.model ? content.model.hue : 0
        hueToColor: (hue) => content.model.colorFor(hue)
        onChanged: (hue) => content.model.hue = hue
    }
}
