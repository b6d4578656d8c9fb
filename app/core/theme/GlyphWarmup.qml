import QtQuick

// The letters of the app's texts in every face of its type scale (both from C++), in one pixel that
// the window's content covers: drawn once, they leave their glyphs in the render thread's caches.
Item {
    id: warmup
    objectName: "glyphWarmup"

    required property var fonts
    required property string letters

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
    }
}
