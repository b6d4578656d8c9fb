import QtQuick
import QtQuick.Templates as T
import Sorvantik.Theme

// Plain text unless a caller asks otherwise: names and messages from teachers or a server must
// never be read as HTML.
T.Label {
    textFormat: Text.PlainText
    color: Theme.color.onSurface
    linkColor: Theme.color.primary
    font: Theme.text.bodyMedium
}
