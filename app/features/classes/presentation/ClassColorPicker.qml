import QtQuick
import QtQuick.Controls
import Sorvantik.Classes
import Sorvantik.Theme
import Sorvantik.Widgets

// The class colour: a preview card (the name, or "Klasse"), the swatches and the custom hue. The
// caller keeps the value: `onChanged(hue)` reports a hue 0 to 359, or undefined for none.
Column {
    id: picker

    // A hue, or undefined.
    property var selected
    property var takenHues: []
    property string name
    property string subject
    property var onChanged: null

    spacing: 12

    ClassColorPickerModel {
        id: pickerModel
        takenHues: picker.takenHues
        name: picker.name
        onCustomChosen: (hue) => picker.report(hue)
    }

    function report(hue) {
        if (typeof picker.onChanged === "function")
            picker.onChanged(hue)
    }

    ClassAccentCard {
        objectName: "colorPreview"
        width: Math.min(260, picker.width)
        title: pickerModel.previewTitle
        subtitle: picker.subject
        accent: Theme.classAccent(picker.selected)
        showStripe: true
        titleSize: 14
        subtitleSize: 11
        padding: 12
        Accessible.ignored: true
        enabled: false
    }

    ColorChoiceRow {
        objectName: "classColorRow"
        width: picker.width
        choices: pickerModel.choices.map(choice => ({
            value: choice.value,
            color: Theme.classAccent(choice.value),
            label: choice.label,
            taken: choice.taken,
            icon: choice.icon
        }))
        selected: picker.selected
        hueToColor: (hue) => Theme.classAccent(Math.round(hue) % 360)
        customLabel: pickerModel.customLabel
        onSelect: (value) => picker.report(value)
        onCustom: () => pickerModel.chooseCustom((hue) => Theme.classAccent(Math.round(hue) % 360),
                                                 picker.selected, Theme.color.primary)
    }
}
