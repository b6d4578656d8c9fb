import QtQuick
import Sorvantik.Theme

// One Material Icons glyph; `glyph` is the text a view-model made from the icon's name.
Text {
    property string glyph
    property real size: 24

    text: glyph
    textFormat: Text.PlainText
    font.family: Theme.iconFontFamily
    font.pixelSize: size
    color: Theme.color.onSurface
    Accessible.ignored: true
}
