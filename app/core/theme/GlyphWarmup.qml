import QtQuick
import Sorvantik.Theme

// The letters of the app's texts in every face of its type scale and the icons of the screens after a
// sign-in (all from C++), in one pixel that the window's content covers: drawn once, they leave their
// glyphs in the render thread's caches.
Item {
    id: warmup
    objectName: "glyphWarmup"

    required property var fonts
    required property string letters
    required property string icons
    // The names of the type scale's styles in the theme's texts.
    required property var styles
    // The icons' pixel sizes on the screens after a sign-in.
    required property var iconSizes

    width: 1
    height: 1
    clip: true

    Column {
        Repeater {
            model: warmup.fonts

            Text {
                required property font modelData

                font: modelData
                text: warmup.letters
                textFormat: Text.PlainText
            }
        }
        Text {
            font.family: Theme.iconFontFamily
            font.pixelSize: 24
            text: warmup.icons
            textFormat: Text.PlainText
        }
        // Each face at each size is a font engine of its own, which every thread that lays out or
        // draws a text in it sets up once (a font-configuration lookup each): one letter in every
        // style of the type scale, as the theme makes it, and one icon at the sizes the screens use.
        Repeater {
            model: warmup.styles

            Text {
                required property string modelData

                font: Theme.text[modelData]
                text: "A"
                textFormat: Text.PlainText
            }
        }
        Repeater {
            model: warmup.iconSizes

            Text {
                required property int modelData

                font.family: Theme.iconFontFamily
                font.pixelSize: modelData
                text: warmup.icons.substring(0, 1)
                textFormat: Text.PlainText
            }
        }
    }
}
