import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Utils

// The message of the kit's confirmations and notices.
Label {
    property DialogFrameModel dialog: null
    property var model: null

    objectName: "dialogMessage"
    text: model ? model.message : ""
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font: Theme.text.bodyMedium
    color: Theme.color.onSurfaceVariant
}
