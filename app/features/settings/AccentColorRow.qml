import QtQuick
import QtQuick.Controls
import Sorvantik.Settings
import Sorvantik.Theme
import Sorvantik.Widgets

// "Akzentfarbe": the presets in the variant of the theme shown, then the custom hue.
Column {
    id: accent
    objectName: "accentColorRow"

    readonly property alias model: picker

    width: parent ? parent.width : 0
    topPadding: 12
    bottomPadding: 16
    leftPadding: 16
    rightPadding: 16
    spacing: 12

    ThemeColorPicker {
        id: picker
        objectName: "themeColorPicker"
        dark: Theme.dark
    }

    Label {
        text: picker.heading
        textFormat: Text.PlainText
        font: Theme.text.bodyLarge
        color: Theme.color.onSurface
    }
    ColorChoiceRow {
        objectName: "accentChoices"
        width: accent.width - accent.leftPadding - accent.rightPadding
        choices: picker.choices
        selected: picker.selected
        hueToColor: (hue) => picker.hueColor(hue)
        customLabel: picker.customLabel
        onSelect: (value) => picker.choose(value)
        onCustom: () => picker.chooseCustom()
    }
}
