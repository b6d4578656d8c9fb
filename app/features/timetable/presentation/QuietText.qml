import QtQuick
import QtQuick.Controls
import Sorvantik.Theme

// A subdued note below the body text: origins, breaks, summaries and blockers.
Label {
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font: Theme.text.bodySmall
    color: Theme.color.onSurfaceVariant
}
