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
    }
}
