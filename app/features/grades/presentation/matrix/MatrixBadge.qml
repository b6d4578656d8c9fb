import QtQuick
import Sorvantik.Theme

// A corner letter of a matrix cell.
Text {
    textFormat: Text.PlainText
    font.family: Theme.fontFamily
    font.pixelSize: 10
    font.weight: Font.Bold
    Accessible.ignored: true
}
