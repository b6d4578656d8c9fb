import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Utils

// The fingerprint to compare with the browser's, and the warning.
ColumnLayout {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    spacing: 16

    Label {
        Layout.fillWidth: true
        text: content.model ? content.model.confirmQuestion : ""
        font: Theme.text.bodyMedium
        wrapMode: Text.Wrap
    }
    Label {
        objectName: "webLoginConfirmFingerprint"
        Layout.alignment: Qt.AlignHCenter
        text: content.model ? content.model.fingerprint : ""
        font.family: Theme.text.headlineSmall.family
        font.pixelSize: Theme.text.headlineSmall.pixelSize
        font.bold: true
        font.letterSpacing: 2
    }
    Label {
        Layout.fillWidth: true
        text: content.model ? content.model.confirmWarning : ""
        font.family: Theme.text.bodyMedium.family
        font.pixelSize: Theme.text.bodyMedium.pixelSize
        font.bold: true
        color: Theme.color.error
        wrapMode: Text.Wrap
    }
}
