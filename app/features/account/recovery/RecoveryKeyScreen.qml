import QtQuick
import QtQuick.Controls
import Sorvantik.Account
import Sorvantik.Theme

// "/recovery": what the recovery is, and the way to its form.
AccountFormPage {
    id: screen
    objectName: "recoveryKeyScreen"

    readonly property alias model: entry
    barTitle: entry.barTitle

    RecoveryKeyModel { id: entry }

    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        glyph: entry.lockGlyph
        size: 48
        color: Theme.color.primary
    }
    Label {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: entry.heading
        textFormat: Text.PlainText
        font: Theme.text.headlineSmall
        color: Theme.color.onSurface
    }
    Label {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: entry.text
        textFormat: Text.PlainText
        color: Theme.color.onSurfaceVariant
    }
    Button {
        objectName: "recoveryKeyProceed"
        width: parent.width
        highlighted: true
        text: entry.buttonLabel
        onClicked: entry.proceed()
    }
}
